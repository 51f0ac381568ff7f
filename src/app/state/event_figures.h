// What the views show of the change events beside the events themselves (EventFigures): the
// newest change of each holding, a print of each event and the newest events of each alarm card,
// kept between frames and brought up to date as a run appends events and its end trims the oldest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_map.h"
#include "store/records.h"

namespace app {

// The newest change of each holding: "{addr}|{chain key}|{sym}" of an event, as stored in it →
// the event that stands last in a list of events (the newest) under that key. It holds where
// the events stand, not copies of them: when the oldest events are taken from the list's front,
// the entries of those kept stay as they are, and an entry whose event went is found no more.
class LatestEvents {
public:
    LatestEvents() = default;
    // The newest of `events` under each key; read while `events` is kept as it is.
    explicit LatestEvents(const std::vector<store::ChangeEvent>& events);

    const store::ChangeEvent* find(std::string_view key) const;
    // Each key with its newest change, in no set order.
    template <class Visit>
    void for_each(Visit&& visit) const {
        for (const auto& [key, number] : numbers_)
            if (const store::ChangeEvent* e = at(number)) visit(std::string_view(key), *e);
    }

private:
    friend class EventFigures;
    // Each event is known by a number that rises along the list and stays with it until it is
    // taken from the list; `first_` is the number of the list's first event.
    void count(const store::ChangeEvent& event, std::uint64_t number);
    const store::ChangeEvent* at(std::uint64_t number) const;

    base::TextMap<std::uint64_t> numbers_;
    const std::vector<store::ChangeEvent>* events_ = nullptr;
    std::uint64_t first_ = 0;
};

// The events the two alarm cards list: money that left a cold wallet; suspicious transactions
// (dust, zero-value or fake-token transfers, look-alike counterparties).
enum class AlarmKind { ColdOutflow, Suspicious };
bool is_cold_outflow(const store::ChangeEvent& e);
bool is_suspicious(const store::ChangeEvent& e);
// How many of the newest events of each kind are kept at hand: the most a card lists.
inline constexpr std::size_t ALARM_EVENTS_KEPT = 3;

// The newest changes and the prints of a list of events (App::records.events), worked out on
// their first read after the list changed: only the events appended are counted in.
class EventFigures {
public:
    // The events changed other than by the two ways below.
    void changed() { stale_ = true; }
    // Events were appended, and nothing else of them changed.
    void added() { grew_ = true; }
    // See ListFigures::events_trimmed.
    bool trimmed(const std::vector<store::ChangeEvent>& events, std::size_t count, std::vector<std::string>& changed);

    const LatestEvents& latest(const std::vector<store::ChangeEvent>& events);
    const std::vector<std::uint64_t>& prints(const std::vector<store::ChangeEvent>& events);
    std::uint64_t first_number(const std::vector<store::ChangeEvent>& events);
    std::uint64_t version(const std::vector<store::ChangeEvent>& events);
    // The newest `limit` (at most ALARM_EVENTS_KEPT) events of `kind`, newest first; valid while
    // `events` is kept as it is.
    std::vector<const store::ChangeEvent*> newest_alarms(const std::vector<store::ChangeEvent>& events, AlarmKind kind,
                                                         std::size_t limit);

private:
    void work_out(const std::vector<store::ChangeEvent>& events);

    bool stale_ = true, grew_ = false;
    std::uint64_t version_ = 0;
    // Its events are numbered from when the figures were last worked out whole: events trimmed
    // from the front move its first number on.
    LatestEvents latest_;
    std::size_t counted_ = 0;
    std::vector<std::uint64_t> prints_;
    // By AlarmKind: the numbers of the newest events of that kind, oldest first. The oldest
    // events are trimmed from the front, so those kept of them stay the newest of the list.
    std::array<std::vector<std::uint64_t>, 2> alarms_;
};

}  // namespace app
