#include "app/state/event_figures.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <utility>

#include "base/release.h"
#include "store/snapshot.h"

namespace app {

namespace {

// Everything of an event, in one number.
std::uint64_t event_print(const store::ChangeEvent& e) {
    std::uint64_t print = 0;
    auto mix = [&](std::uint64_t part) { print = (print ^ part) * 0x100000001b3ULL + (print >> 29); };
    for (const std::string* text : {&e.time, &e.label, &e.addr, &e.chain, &e.sym, &e.kind, &e.note, &e.txid})
        mix(std::hash<std::string_view>{}(*text) + text->size());
    mix(e.dec);
    mix(static_cast<std::uint64_t>(e.delta));
    mix(static_cast<std::uint64_t>(e.delta >> 64));
    mix(e.twd ? std::bit_cast<std::uint64_t>(*e.twd) : 1);
    mix(e.dust);
    return print;
}

std::string holding_key(const store::ChangeEvent& e) { return store::snapshot_key(e.addr, e.chain, e.sym); }

}  // namespace

bool is_cold_outflow(const store::ChangeEvent& e) { return e.kind == "out"; }

bool is_suspicious(const store::ChangeEvent& e) { return e.dust || e.kind == "poison"; }

LatestEvents::LatestEvents(const std::vector<store::ChangeEvent>& events) : events_(&events) {
    for (std::size_t i = 0; i < events.size(); ++i) count(events[i], i);
}

void LatestEvents::count(const store::ChangeEvent& event, std::uint64_t number) {
    numbers_.insert_or_assign(holding_key(event), number);
}

const store::ChangeEvent* LatestEvents::at(std::uint64_t number) const {
    if (!events_ || number < first_ || number - first_ >= events_->size()) return nullptr;
    return &(*events_)[number - first_];
}

const store::ChangeEvent* LatestEvents::find(std::string_view key) const {
    auto it = numbers_.find(key);
    return it == numbers_.end() ? nullptr : at(it->second);
}

bool EventFigures::trimmed(const std::vector<store::ChangeEvent>& events, std::size_t count,
                           std::vector<std::string>& changed) {
    work_out(events);  // the events to go are then counted in
    count = std::min(count, counted_);
    const std::uint64_t cut = latest_.first_ + count;
    const bool most_go = count > counted_ - count;
    if (!most_go) {
        // An entry whose event goes had no newer event of its key: its holding shows no change
        // any more. Only the keys of the events that go are looked at.
        for (std::size_t i = 0; i < count; ++i) {
            auto it = latest_.numbers_.find(holding_key(events[i]));
            if (it == latest_.numbers_.end() || it->second >= cut) continue;
            changed.push_back(events[i].addr);
            latest_.numbers_.erase(it);
        }
    } else if (latest_.numbers_.size() > 2 * (counted_ - count) + 64) {
        // When most go (a run over a long list trims thousands), naming the holdings whose
        // newest change goes would cost a pass over all of them, and their cards as much again:
        // their entries are found no more once the first number passes them. Those of holdings
        // that change no more (an address removed) would stay for good: once they outnumber the
        // events kept, the table is made again of the events kept (a few hundred), and the old
        // one freed on another thread.
        base::TextMap<std::uint64_t> kept;
        kept.reserve(counted_ - count);
        for (std::size_t i = count; i < counted_; ++i) kept.insert_or_assign(holding_key(events[i]), latest_.first_ + i);
        base::release_elsewhere(std::exchange(latest_.numbers_, std::move(kept)));
    }
    prints_.erase(prints_.begin(), prints_.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::vector<std::uint64_t>& numbers : alarms_)
        std::erase_if(numbers, [cut](std::uint64_t number) { return number < cut; });
    counted_ -= count;
    latest_.first_ = cut;
    return !most_go;
}

void EventFigures::work_out(const std::vector<store::ChangeEvent>& events) {
    if (!stale_ && !grew_) return;
    // A run appends its events: only those are counted in. Anything else, or counts that no
    // longer add up, works everything out again.
    if (stale_ || events.size() < counted_) {
        static std::atomic<std::uint64_t> versions{0};
        latest_.numbers_.clear();
        latest_.first_ = 0;
        prints_.clear();
        for (std::vector<std::uint64_t>& numbers : alarms_) numbers.clear();
        counted_ = 0;
        version_ = ++versions;
    }
    stale_ = grew_ = false;
    for (std::size_t i = counted_; i < events.size(); ++i) {
        latest_.count(events[i], latest_.first_ + i);
        prints_.push_back(event_print(events[i]));
        const bool kinds[] = {is_cold_outflow(events[i]), is_suspicious(events[i])};
        for (std::size_t k = 0; k < alarms_.size(); ++k) {
            if (!kinds[k]) continue;
            std::vector<std::uint64_t>& numbers = alarms_[k];
            if (numbers.size() == ALARM_EVENTS_KEPT) numbers.erase(numbers.begin());
            numbers.push_back(latest_.first_ + i);
        }
    }
    counted_ = events.size();
}

const LatestEvents& EventFigures::latest(const std::vector<store::ChangeEvent>& events) {
    work_out(events);
    latest_.events_ = &events;
    return latest_;
}

const std::vector<std::uint64_t>& EventFigures::prints(const std::vector<store::ChangeEvent>& events) {
    work_out(events);
    return prints_;
}

std::uint64_t EventFigures::first_number(const std::vector<store::ChangeEvent>& events) {
    work_out(events);
    return latest_.first_;
}

std::vector<const store::ChangeEvent*> EventFigures::newest_alarms(const std::vector<store::ChangeEvent>& events,
                                                                   AlarmKind kind, std::size_t limit) {
    work_out(events);
    latest_.events_ = &events;
    const std::vector<std::uint64_t>& numbers = alarms_[static_cast<std::size_t>(kind)];
    std::vector<const store::ChangeEvent*> out;
    for (auto it = numbers.rbegin(); it != numbers.rend() && out.size() < limit; ++it)
        if (const store::ChangeEvent* e = latest_.at(*it)) out.push_back(e);
    return out;
}

std::uint64_t EventFigures::version(const std::vector<store::ChangeEvent>& events) {
    work_out(events);
    return version_;
}

}  // namespace app
