// The address texts of the entries outside watch groups, in list order, as the list's figures
// keep them: read on the UI thread, and lent at a run's end to the thread that copies them for the
// value history (QueryRun::lent).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace app {

class OwnTexts {
public:
    const std::vector<std::string>& texts() const { return *own_; }
    // The texts now, to lend: held by the borrower until it has copied them, so that they outlive
    // the figures if need be. A new list of texts (set) leaves them as they are.
    std::shared_ptr<const std::vector<std::string>> share() const { return own_; }
    void set(std::vector<std::string> texts);
    // Takes out the texts at `places` (ascending), in place: only once the loans of the records
    // are back (records_to_change), as for any change of the list.
    void take_out(const std::vector<std::size_t>& places);

private:
    std::shared_ptr<std::vector<std::string>> own_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace app
