// The Turkish UTF-8 character type for one test: there 'I' lower-cases to a dotless letter and
// 'i' upper-cases to a dotted one, both outside ASCII, so the C library's case functions leave
// them as they are ("BITO" lower-cases to "bIto"). Symbols, keys and file suffixes read under it
// must still compare as in any other locale. The locale is built from the system's locale source
// into a folder of the test's own (LOCPATH), so it need not be installed; where the source is
// missing, `why_not` says so and the test fails (scripts/deps.sh installs it).
#pragma once

#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace test_locale {

inline constexpr const char* TURKISH_SOURCE = "/usr/share/i18n/locales/tr_TR";

// Builds "tr_TR.UTF-8" into `dir`; the reason when it cannot.
inline std::optional<std::string> build_turkish(const std::filesystem::path& dir) {
    if (!std::filesystem::exists(TURKISH_SOURCE))
        return std::string("no Turkish locale source at ") + TURKISH_SOURCE + " (package locales)";
    std::filesystem::create_directories(dir);
    const std::string command = "localedef -i tr_TR -f UTF-8 '" + (dir / "tr_TR.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give a non-zero status with a usable locale
    if (!std::filesystem::exists(dir / "tr_TR.UTF-8" / "LC_CTYPE")) return std::string("localedef could not build tr_TR.UTF-8");
    return std::nullopt;
}

// LC_CTYPE switched to Turkish UTF-8 for the object's life, as the program takes it from a
// Turkish user's environment.
class TurkishCharacterType {
public:
    TurkishCharacterType()
        : dir_(std::filesystem::temp_directory_path() / ("ambervane_tr_locale_" + std::to_string(::getpid()))) {
        if (auto why = build_turkish(dir_)) {
            why_not_ = *why;
            return;
        }
        if (const char* old = std::getenv("LOCPATH")) old_locpath_ = old;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        old_ctype_ = std::setlocale(LC_CTYPE, nullptr);
        if (!std::setlocale(LC_CTYPE, "tr_TR.UTF-8")) why_not_ = "tr_TR.UTF-8 was built but could not be used";
        else if (std::tolower('I') == 'i') why_not_ = "tr_TR.UTF-8 lower-cases 'I' to 'i' here: it shows nothing";
    }
    ~TurkishCharacterType() {
        if (!old_ctype_.empty()) std::setlocale(LC_CTYPE, old_ctype_.c_str());
        if (old_locpath_) ::setenv("LOCPATH", old_locpath_->c_str(), 1);
        else ::unsetenv("LOCPATH");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TurkishCharacterType(const TurkishCharacterType&) = delete;
    TurkishCharacterType& operator=(const TurkishCharacterType&) = delete;

    // Empty when the locale is in force.
    const std::string& why_not() const { return why_not_; }

private:
    std::filesystem::path dir_;
    std::string why_not_;
    std::string old_ctype_;
    std::optional<std::string> old_locpath_;
};

}  // namespace test_locale
