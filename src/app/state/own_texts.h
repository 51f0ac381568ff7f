// The address texts of the entries outside watch groups, in list order, as the list's figures
// keep them: read on the UI thread, and lent to a run's records' writer, which reads them on its
// own thread for as long as it holds them.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace app {

class OwnTexts {
public:
    const std::vector<std::string>& texts() const { return *own_; }
    // The texts now, held for as long as the holder needs them: what changes them later leaves
    // these as they are.
    std::shared_ptr<const std::vector<std::string>> share();
    void set(std::vector<std::string> texts);
    // Takes out the texts at `places` (ascending): in place while none is held, otherwise from a
    // copy that then stands for them.
    void take_out(const std::vector<std::size_t>& places);

private:
    void replace(std::shared_ptr<std::vector<std::string>> own);

    // Changed in place only while none of those handed out by share() is held: `lent_` counts
    // them (each given back on its holder's thread).
    std::shared_ptr<std::vector<std::string>> own_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::atomic<int>> lent_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace app
