#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <curl/curl.h>

#include "net/http.h"
#include "netsim/suite.h"

namespace {

const std::string kBase = "https://client.netsim.test";

class HttpClient : public netsim::SuiteWithServer<HttpClient> {
public:
    static const char* fixture_folder() { return "http"; }
};

TEST_F(HttpClient, OnlyLowerCaseHttpsUrlsAreRequested) {
    for (const char* url : {"http://client.netsim.test/", "HTTPS://client.netsim.test/", "ftp://x/", ""}) {
        auto r = net::https_request("GET", url);
        ASSERT_FALSE(r.ok()) << url;
        EXPECT_EQ(*r.error, "只支援 https 網址");
    }
    EXPECT_TRUE(net_->requests().empty());
}

TEST_F(HttpClient, GetSendsFixedHeadersAndPathsUnchanged) {
    auto root = net::https_request("GET", kBase);  // no path: "/"
    ASSERT_TRUE(root.ok()) << *root.error;
    EXPECT_EQ(root.status, 200u);
    EXPECT_EQ(root.body, R"({"root":true})");

    auto q = net::https_request("GET", kBase + "/q?type=MINI&a=%20b");
    ASSERT_TRUE(q.ok()) << *q.error;
    EXPECT_EQ(q.body, R"({"query":true})");

    auto port = net::https_request("GET", "https://client.netsim.test:51234/port");
    ASSERT_TRUE(port.ok()) << *port.error;
    EXPECT_EQ(port.body, R"({"port":true})");

    auto log = net_->requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["path"], "/");
    EXPECT_EQ(log[0]["user_agent"], "TolvernAmbervane/1.0");
    EXPECT_EQ(log[0]["accept"], "application/json");
    EXPECT_EQ(log[0]["content_type"], "");
    EXPECT_EQ(log[1]["path"], "/q?type=MINI&a=%20b");
    EXPECT_EQ(log[2]["host"], "client.netsim.test:51234");
}

TEST_F(HttpClient, PostSendsJsonBody) {
    const std::string body = R"({"method":"x","params":[1]})";
    auto r = net::https_request("POST", kBase + "/echo", body);
    ASSERT_TRUE(r.ok()) << *r.error;
    EXPECT_EQ(r.body, R"({"posted":true})");
    auto log = net_->requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["body"], body);
    EXPECT_EQ(log[0]["content_type"], "application/json");
    EXPECT_EQ(log[0]["accept"], "application/json");
}

TEST_F(HttpClient, ErrorStatusIsAReplyUntilJudged) {
    auto r = net::https_request("GET", kBase + "/missing");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.status, 404u);
    auto j = net::json_from_reply(r.status, r.body);
    ASSERT_FALSE(j.ok());
    EXPECT_EQ(*j.error, "伺服器說地址有問題（HTTP 404）");
}

TEST_F(HttpClient, BodyCapIsFourMebibytes) {
    auto exact = net::https_request("GET", kBase + "/limit");
    ASSERT_TRUE(exact.ok()) << *exact.error;
    EXPECT_EQ(exact.body.size(), 4194304u);

    auto over = net::https_request("GET", kBase + "/over");
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(*over.error, "回應太大");
}

TEST_F(HttpClient, StalledServerTimesOut) {
    // The server answers after four seconds: only the shortened receive time-out turns that into
    // a time-out, so the result alone shows which time-out was in force.
    net::set_timeouts_for_tests(net::Timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
    auto r = net::https_request("GET", kBase + "/slow");
    net::set_timeouts_for_tests(std::nullopt);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.error, "連線逾時");
}

TEST_F(HttpClient, ADrippingServerMeetsTheOverallDeadline) {
    // A byte every 400 ms is fast enough for the receive time-out: only the deadline on the whole
    // request ends it, whether the server drips its headers or its body. Without one the request
    // would never return.
    net::set_timeouts_for_tests(
        net::Timeouts{std::chrono::milliseconds(5000), std::chrono::milliseconds(20000), std::chrono::milliseconds(1500)});
    for (const char* path : {"/drip-headers", "/drip-body"}) {
        auto r = net::https_request("GET", kBase + path);
        ASSERT_FALSE(r.ok()) << path;
        EXPECT_EQ(*r.error, "連線逾時") << path;
    }
    net::set_timeouts_for_tests(std::nullopt);
    EXPECT_EQ(net_->requests().size(), 2u);
}

TEST_F(HttpClient, ConnectionDroppedOrRefused) {
    auto dropped = net::https_request("GET", kBase + "/drop");
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(*dropped.error, "連不上伺服器");

    netsim::RefusedNetwork refused;
    auto r = net::https_request("GET", kBase + "/");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(*r.error, "連不上伺服器");
}

TEST_F(HttpClient, CertificateIsChecked) {
    {
        // Without the test authority the server's certificate is not trusted: the handshake fails.
        netsim::ScopedEnv no_ca("AMBERVANE_CA_FILE", "/etc/ssl/certs/ca-certificates.crt");
        auto r = net::https_request("GET", kBase + "/");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(*r.error, "送出 錯誤 60");
    }
    // A certificate of the trusted authority made for another name is refused too: an address
    // presents no name, so the server answers with its default certificate, made for "localhost".
    auto other_name = net::https_request("GET", "https://127.0.0.1/");
    ASSERT_FALSE(other_name.ok());
    EXPECT_EQ(*other_name.error, "送出 錯誤 60");
    {
        // An authority file that cannot be read fails the request; it never means "trust anything".
        netsim::ScopedEnv bad_ca("AMBERVANE_CA_FILE", "/nonexistent/netsim-ca.pem");
        EXPECT_FALSE(net::https_request("GET", kBase + "/").ok());
    }
    EXPECT_TRUE(net_->requests().empty());
}

TEST_F(HttpClient, RedirectsFollowedOnlyToHttps) {
    auto https = net::https_request("GET", kBase + "/to-https");
    ASSERT_TRUE(https.ok()) << *https.error;
    EXPECT_EQ(https.status, 200u);
    EXPECT_EQ(https.body, R"({"root":true})");

    auto http = net::https_request("GET", kBase + "/to-http");
    ASSERT_TRUE(http.ok()) << *http.error;
    EXPECT_EQ(http.status, 302u);
    EXPECT_EQ(*net::json_from_reply(http.status, http.body).error, "伺服器回應 HTTP 302");
}

TEST_F(HttpClient, RequestJsonChainsBothSteps) {
    auto ok = net::request_json("GET", kBase + "/raw");
    ASSERT_TRUE(ok.ok()) << *ok.error;
    EXPECT_EQ(ok.value["a"], 1);
    EXPECT_EQ(*net::request_json("GET", kBase + "/missing").error, "伺服器說地址有問題（HTTP 404）");
    EXPECT_EQ(*net::request_json("GET", "http://x/").error, "只支援 https 網址");
}

TEST(JsonFromReply, StatusAndBodyTable) {
    struct Case {
        unsigned status;
        std::string body;
        const char* error;  // nullptr: parses
    };
    const std::string deep128 = std::string(128, '[') + std::string(128, ']');
    const std::string deep129 = std::string(129, '[') + std::string(129, ']');
    const Case cases[] = {
        {200, R"({"a":1})", nullptr},
        {200, " \t\r\n[1,2]\n", nullptr},
        {200, "\"text\"", nullptr},
        {200, R"({"a":"[[[[{{{"})", nullptr},
        {200, deep128, nullptr},
        {200, deep129, "回應格式看不懂"},
        {200, "", "回應格式看不懂"},
        {200, "   ", "回應格式看不懂"},
        {200, "{\"a\":1}x", "回應格式看不懂"},
        {200, "{\"a\":1}\f", "回應格式看不懂"},
        {200, "\xEF\xBB\xBF{}", "回應格式看不懂"},
        {200, std::string("{\"a\":1}\0x", 9), "回應格式看不懂"},
        {200, "{\"a\":1}{}", "回應格式看不懂"},
        {200, "<html>", "回應格式看不懂"},
        {400, "{}", "伺服器說地址有問題（HTTP 400）"},
        {404, "not json", "伺服器說地址有問題（HTTP 404）"},
        {429, "{}", "查詢太頻繁，被暫時限制（稍後會自動再查）"},
        {500, "{}", "伺服器回應 HTTP 500"},
        {201, "{}", "伺服器回應 HTTP 201"},
        {0, "{}", "伺服器回應 HTTP 0"},
        {302, "", "伺服器回應 HTTP 302"},
    };
    for (const auto& c : cases) {
        auto r = net::json_from_reply(c.status, c.body);
        if (c.error) {
            ASSERT_FALSE(r.ok()) << c.status << " " << c.body;
            EXPECT_EQ(*r.error, c.error) << c.status << " " << c.body;
        } else {
            EXPECT_TRUE(r.ok()) << c.status << " " << c.body;
        }
    }
}

// Where a reply must name each key once: in one object, at any depth; the same key in two
// objects is no repeat.
TEST(JsonFromReply, RepeatedKeys) {
    const struct {
        const char* body;
        bool repeated;
    } cases[] = {
        {R"({"a":1,"b":2})", false},
        {R"({"a":{"k":1},"b":{"k":2}})", false},
        {R"([{"id":0,"r":"0x1"},{"id":0,"r":"0x2"}])", false},
        {R"({"k":{"k":{"k":1}}})", false},
        {R"({"a":{"b":1},"c":2,"b":3})", false},
        {R"({"a":1,"a":1})", true},
        {R"({"a":1,"b":{"c":2},"a":3})", true},
        {R"([1,{"x":{"y":[{"k":1,"k":2}]}}])", true},
        {R"({"a":{"b":1,"b":1},"c":2})", true},
        {R"({"":1,"":2})", true},
    };
    for (const auto& c : cases) {
        auto strict = net::json_from_reply(200, c.body, net::Reading::Strict);
        EXPECT_EQ(strict.ok(), !c.repeated) << c.body;
        if (c.repeated) {
            EXPECT_EQ(strict.error, "數字看不懂") << c.body;
        }
        EXPECT_TRUE(net::json_from_reply(200, c.body).ok()) << c.body << ": any keys, any reader";
    }
    // Broken JSON stays broken JSON, whatever the key rule.
    EXPECT_EQ(net::json_from_reply(200, R"({"a":1,"a":)", net::Reading::Strict).error, "回應格式看不懂");
}

// No count or id carries a sign, and the zero parsed from "-0" has lost it: a strict reply that
// writes an integer so is refused, wherever it stands. Other numbers are left to their readers.
TEST(JsonFromReply, SignedZero) {
    const struct {
        const char* body;
        bool refused;
    } cases[] = {
        {R"({"balance":-0})", true},
        {R"([{"id":-0,"result":"0x0"}])", true},
        {R"({"a":{"b":[1,2,-0]}})", true},
        {"-0", true},
        {R"({"balance":0})", false},
        {R"({"balance":-1})", false},
        {R"({"balance":-0.0})", false},
        {R"({"balance":-0e0})", false},
        {R"({"balance":"-0"})", false},
        {R"({"-0":0})", false},
    };
    for (const auto& c : cases) {
        auto strict = net::json_from_reply(200, c.body, net::Reading::Strict);
        EXPECT_EQ(strict.error, c.refused ? std::optional<std::string>("數字看不懂") : std::nullopt) << c.body;
        EXPECT_TRUE(net::json_from_reply(200, c.body).ok()) << c.body << ": lenient reading";
    }
}

TEST(TransferErrorText, MapsFailuresOntoTexts) {
    EXPECT_EQ(net::transfer_error_text("接收", CURLE_COULDNT_CONNECT), "連不上伺服器");
    EXPECT_EQ(net::transfer_error_text("讀取", CURLE_RECV_ERROR), "連不上伺服器");
    EXPECT_EQ(net::transfer_error_text("送出", CURLE_OPERATION_TIMEDOUT), "連線逾時");
    EXPECT_EQ(net::transfer_error_text("送出", CURLE_COULDNT_RESOLVE_HOST), "找不到伺服器（沒有網路？）");
    EXPECT_EQ(net::transfer_error_text("送出", CURLE_PEER_FAILED_VERIFICATION), "送出 錯誤 60");
    EXPECT_EQ(net::transfer_error_text("WinHttpOpen", CURLE_FAILED_INIT), "WinHttpOpen 錯誤 2");
}

}  // namespace
