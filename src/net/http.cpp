#include "net/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "net/json_depth.h"

namespace net {
namespace {

constexpr std::string_view kTextConnect = "連不上伺服器";
constexpr std::string_view kTextTimeout = "連線逾時";
constexpr std::string_view kTextNoName = "找不到伺服器（沒有網路？）";
constexpr std::string_view kTextHttpsOnly = "只支援 https 網址";
constexpr std::string_view kTextTooBig = "回應太大";
constexpr std::string_view kTextBadFormat = "回應格式看不懂";

// Parses as one JSON value, noting whether some object names a key twice or some integer is
// written "-0". The keys of each open object are kept in a set of their own, so a hostile object
// of many keys costs no more than reading it. The parser reads an integer as signed exactly when
// its text begins with a minus sign, so a signed zero is the one trace "-0" leaves.
nlohmann::json parse_strictly(std::string_view body, bool& doubtful) {
    using nlohmann::json;
    std::vector<std::unordered_set<std::string>> open;
    auto note = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start: open.emplace_back(); break;
            case json::parse_event_t::object_end:
                if (!open.empty()) open.pop_back();
                break;
            case json::parse_event_t::key:
                if (!open.empty() && !open.back().insert(parsed.get_ref<const std::string&>()).second) doubtful = true;
                break;
            case json::parse_event_t::value:
                if (parsed.type() == json::value_t::number_integer && parsed.get<json::number_integer_t>() == 0)
                    doubtful = true;
                break;
            default: break;
        }
        return true;
    };
    return json::parse(body.begin(), body.end(), note, /*allow_exceptions=*/false);
}

// Test override of the time-outs; -1 means "use the defaults".
std::atomic<long long> g_connect_ms{-1};
std::atomic<long long> g_receive_ms{-1};
std::atomic<long long> g_overall_ms{-1};

// libcurl and the two dozen libraries it brings (TLS, IDN, Kerberos, LDAP, ...) serve only the
// workers' requests: they are loaded with the first request instead of with the program, which
// spares the window's start-up their loading and relocation.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

// The library, loaded and initialised once; null when it cannot be loaded.
const Curl* curl_library() {
    static const Curl* loaded = []() -> const Curl* {
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        static Curl c;
        auto get = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            return fn != nullptr;
        };
        if (!get(c.global_init, "curl_global_init") || !get(c.easy_init, "curl_easy_init") ||
            !get(c.easy_setopt, "curl_easy_setopt") || !get(c.easy_perform, "curl_easy_perform") ||
            !get(c.easy_getinfo, "curl_easy_getinfo") || !get(c.easy_cleanup, "curl_easy_cleanup") ||
            !get(c.slist_append, "curl_slist_append") || !get(c.slist_free_all, "curl_slist_free_all"))
            return nullptr;
        // Never paired with curl_global_cleanup: workers may still be inside a transfer at exit.
        if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return loaded;
}

struct Sink {
    std::string body;
    bool too_big = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body.size() + n > MAX_BODY_BYTES) {
        sink->too_big = true;
        return 0;  // makes libcurl stop with a write error
    }
    sink->body.append(data, n);
    return n;
}

// Which step of the request a libcurl failure belongs to, in the words the error texts use.
std::string_view stage_of(CURLcode code) {
    switch (code) {
        case CURLE_FAILED_INIT:
        case CURLE_OUT_OF_MEMORY:
            return "WinHttpOpen";
        case CURLE_URL_MALFORMAT:
            return "WinHttpConnect";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SEND_FAIL_REWIND:
            return "送出";
        case CURLE_PARTIAL_FILE:
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_FILESIZE_EXCEEDED:
            return "讀取";
        default:
            return "接收";
    }
}

std::string mapped_error(CURLcode code) { return transfer_error_text(stage_of(code), static_cast<int>(code)); }

// Parses environment lists like "a,b" into a curl_slist (caller frees).
curl_slist* connect_to_from_env(const Curl& api) {
    const char* env = std::getenv("AMBERVANE_CONNECT_TO");
    if (!env || !*env) return nullptr;
    curl_slist* list = nullptr;
    std::string_view all(env);
    while (!all.empty()) {
        size_t comma = all.find(',');
        std::string item(all.substr(0, comma));
        if (!item.empty()) list = api.slist_append(list, item.c_str());
        if (comma == std::string_view::npos) break;
        all.remove_prefix(comma + 1);
    }
    return list;
}

}  // namespace

std::string transfer_error_text(std::string_view stage, int code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return std::string(kTextConnect);
        case CURLE_OPERATION_TIMEDOUT:
            return std::string(kTextTimeout);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return std::string(kTextNoName);
        default:
            return std::string(stage) + " 錯誤 " + std::to_string(static_cast<unsigned>(code));
    }
}

void set_timeouts_for_tests(std::optional<Timeouts> t) {
    g_connect_ms = t ? t->connect.count() : -1;
    g_receive_ms = t ? t->receive.count() : -1;
    g_overall_ms = t ? t->overall.count() : -1;
}

HttpReply https_request(std::string_view method, std::string_view url, std::optional<std::string_view> body) {
    HttpReply reply;
    if (url.substr(0, 8) != "https://") {
        reply.error = std::string(kTextHttpsOnly);
        return reply;
    }
    const Curl* api = curl_library();
    CURL* curl = api ? api->easy_init() : nullptr;
    if (!curl) {
        reply.error = transfer_error_text("WinHttpOpen", CURLE_FAILED_INIT);
        return reply;
    }

    Timeouts t;
    if (long long c = g_connect_ms.load(); c >= 0) t.connect = std::chrono::milliseconds(c);
    if (long long r = g_receive_ms.load(); r >= 0) t.receive = std::chrono::milliseconds(r);
    if (long long o = g_overall_ms.load(); o >= 0) t.overall = std::chrono::milliseconds(o);
    const long receive_s = std::max<long>(1, static_cast<long>((t.receive.count() + 999) / 1000));

    const std::string url_s(url);
    const std::string method_s(method);
    const std::string user_agent(USER_AGENT);
    Sink sink;

    curl_slist* headers = nullptr;
    if (body) headers = api->slist_append(headers, "Content-Type: application/json");
    headers = api->slist_append(headers, "Accept: application/json");
    headers = api->slist_append(headers, "Expect:");  // no 100-continue round trip
    curl_slist* connect_to = connect_to_from_env(*api);
    const char* ca_file = std::getenv("AMBERVANE_CA_FILE");

    CURLcode set = CURLE_OK;
    auto opt = [&](CURLoption o, auto v) {
        if (set == CURLE_OK) set = api->easy_setopt(curl, o, v);
    };
    opt(CURLOPT_URL, url_s.c_str());
    opt(CURLOPT_PATH_AS_IS, 1L);  // the path and query go out exactly as built
    opt(CURLOPT_PROTOCOLS_STR, "https");
    opt(CURLOPT_FOLLOWLOCATION, 1L);
    opt(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    opt(CURLOPT_MAXREDIRS, 10L);
    opt(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    opt(CURLOPT_SSL_VERIFYPEER, 1L);
    opt(CURLOPT_SSL_VERIFYHOST, 2L);
    opt(CURLOPT_NOSIGNAL, 1L);  // safe on worker threads
    opt(CURLOPT_USERAGENT, user_agent.c_str());
    opt(CURLOPT_HTTPHEADER, headers);
    opt(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connect.count()));
    opt(CURLOPT_LOW_SPEED_LIMIT, 1L);
    opt(CURLOPT_LOW_SPEED_TIME, receive_s);
    opt(CURLOPT_TIMEOUT_MS, static_cast<long>(t.overall.count()));
    opt(CURLOPT_WRITEFUNCTION, &on_data);
    opt(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    if (connect_to) opt(CURLOPT_CONNECT_TO, connect_to);
    if (ca_file && *ca_file) opt(CURLOPT_CAINFO, ca_file);
    if (body) {
        opt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        opt(CURLOPT_POSTFIELDS, body->data());
        if (method != "POST") opt(CURLOPT_CUSTOMREQUEST, method_s.c_str());
    } else if (method == "GET") {
        opt(CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        opt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        opt(CURLOPT_POSTFIELDS, "");
    } else {
        opt(CURLOPT_CUSTOMREQUEST, method_s.c_str());
    }

    if (set != CURLE_OK) {
        reply.error = transfer_error_text("WinHttpOpenRequest", set);
    } else {
        const CURLcode rc = api->easy_perform(curl);
        long status = 0;
        api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (sink.too_big) {
            reply.error = std::string(kTextTooBig);
        } else if (rc == CURLE_UNSUPPORTED_PROTOCOL && status >= 300 && status < 400) {
            // A redirect away from https is not followed: the redirect reply itself is the answer.
            reply.status = static_cast<std::uint32_t>(status);
            reply.body = std::move(sink.body);
        } else if (rc != CURLE_OK) {
            reply.error = mapped_error(rc);
        } else {
            reply.status = status > 0 ? static_cast<std::uint32_t>(status) : 0;
            reply.body = std::move(sink.body);
        }
    }

    api->easy_cleanup(curl);
    api->slist_free_all(headers);
    api->slist_free_all(connect_to);
    return reply;
}

JsonResult json_from_reply(std::uint32_t status, std::string_view body, Reading reading) {
    JsonResult out;
    if (status == 200) {
        // The reader would skip a byte-order mark and stop at a NUL byte, taking what follows for
        // the end of input; only white space may stand around the value, and no NUL is valid JSON.
        const bool bom = body.substr(0, 3) == "\xEF\xBB\xBF";
        const bool nul = body.find('\0') != std::string_view::npos;
        if (!bom && !nul && json_nesting_within(body)) {
            bool doubtful = false;
            out.value = reading == Reading::Strict
                            ? parse_strictly(body, doubtful)
                            : nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
            if (!out.value.is_discarded() && doubtful) {
                out.value = nullptr;
                out.error = std::string(TEXT_UNREADABLE_NUMBER);
                return out;
            }
            if (!out.value.is_discarded()) return out;
        }
        out.value = nullptr;
        out.error = std::string(kTextBadFormat);
    } else if (status == 400 || status == 404) {
        out.error = "伺服器說地址有問題（HTTP " + std::to_string(status) + "）";
    } else if (status == 429) {
        out.error = "查詢太頻繁，被暫時限制（稍後會自動再查）";
    } else {
        out.error = "伺服器回應 HTTP " + std::to_string(status);
    }
    return out;
}

JsonResult request_json(std::string_view method, std::string_view url, std::optional<std::string_view> body,
                        Reading reading) {
    HttpReply reply = https_request(method, url, body);
    if (!reply.ok()) {
        JsonResult out;
        out.error = std::move(reply.error);
        return out;
    }
    return json_from_reply(reply.status, reply.body, reading);
}

}  // namespace net
