// Blocking HTTPS client. Each call opens its own connection and closes it; nothing is kept between
// calls and nothing is retried here (fallbacks belong to the callers).
//
// Offline test network: two environment variables let tests (and whole-program test runs) send the
// real requests, under their real host names and with TLS checking on, to a local server:
//   AMBERVANE_CONNECT_TO  one or more libcurl CONNECT_TO entries "HOST:PORT:CONNECT-HOST:CONNECT-PORT"
//                         separated by ','; an empty HOST or PORT matches any, so "::127.0.0.1:8443"
//                         sends every request to 127.0.0.1:8443.
//   AMBERVANE_CA_FILE     a PEM file of the certificate authorities to trust instead of the system's.
// Both are unset in normal use. See tests/netsim/README.md.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace net {

inline constexpr std::size_t MAX_BODY_BYTES = 4194304;
inline constexpr std::string_view USER_AGENT = "TolvernAmbervane/1.0";

// Either a failure (`error` holds a ready-to-show text) or the status and the body bytes as received.
// Every status is a success here; only json_from_reply judges it.
struct HttpReply {
    std::optional<std::string> error;
    std::uint32_t status = 0;  // 0 when the status could not be read
    std::string body;

    bool ok() const { return !error.has_value(); }
};

// `url` must begin with "https://". `body` (compact JSON) is sent with Content-Type application/json.
HttpReply https_request(std::string_view method, std::string_view url,
                        std::optional<std::string_view> body = std::nullopt);

// Either the parsed JSON value or a ready-to-show error text.
struct JsonResult {
    nlohmann::json value;
    std::optional<std::string> error;

    bool ok() const { return !error.has_value(); }
};

// How closely a reply is read. Replies a balance is read from are read `Strict`, and refused with
// TEXT_UNREADABLE_NUMBER when
// - an object names one key twice: the reply says two things about one value, and which of them
//   a reader keeps is chance (the parser keeps the last);
// - an integer is written "-0": no count or id carries a sign, and the parsed zero has lost it,
//   so no reader of the value could tell it from a true zero.
enum class Reading : std::uint8_t { Lenient, Strict };

// The refusal of a reply whose numbers cannot be taken as they stand.
inline constexpr std::string_view TEXT_UNREADABLE_NUMBER = "數字看不懂";

// Judges the status (200 only) and parses the body as exactly one JSON value.
JsonResult json_from_reply(std::uint32_t status, std::string_view body, Reading reading = Reading::Lenient);

// https_request followed by json_from_reply, passing either error text up unchanged.
JsonResult request_json(std::string_view method, std::string_view url,
                        std::optional<std::string_view> body = std::nullopt, Reading reading = Reading::Lenient);

// Ready-to-show text of a failed transfer step: `stage` is one of "WinHttpOpen", "WinHttpConnect",
// "WinHttpOpenRequest", "送出", "接收", "讀取"; `code` is libcurl's result code.
std::string transfer_error_text(std::string_view stage, int code);

// Time-outs. Connect covers name resolution and the TLS handshake; receive is the longest
// stretch without any byte moving (libcurl measures it in whole seconds); overall bounds the
// whole request, headers and body, so a server that answers a byte now and then cannot hold a
// query run for ever. Each fails the request with "連線逾時".
struct Timeouts {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds receive{20000};
    std::chrono::milliseconds overall{30000};
};

// Tests shorten the time-outs so a stalled server costs a second, not twenty. Process-wide.
void set_timeouts_for_tests(std::optional<Timeouts> t);

}  // namespace net
