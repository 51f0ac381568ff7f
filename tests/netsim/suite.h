// A GoogleTest suite whose tests share one offline test network, started once per suite.
// The suite names its fixture folder: static const char* fixture_folder() { return "tx/eth"; }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netsim/netsim.h"

namespace netsim {

template <class Self>
class SuiteWithServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { net_ = new Server(fixtures(Self::fixture_folder())); }
    static void TearDownTestSuite() {
        delete net_;
        net_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(net_->ok()) << net_->error();
        net_->clear_requests();
    }
    // Paths asked of one host, in the order they were asked.
    static std::vector<std::string> paths_to(const std::string& host) {
        std::vector<std::string> out;
        for (const auto& r : net_->requests_to(host)) out.push_back(r["path"]);
        return out;
    }
    static inline Server* net_ = nullptr;
};

}  // namespace netsim
