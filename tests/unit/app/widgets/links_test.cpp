// Which links the views hand to the browser.
#include <gtest/gtest.h>

#include "app/widgets/links.h"

TEST(Links, OnlyHttpsWhateverTheCase) {
    struct Case {
        const char* url;
        bool opens;
    };
    for (const Case& c : std::vector<Case>{{"https://etherscan.io/tx/0x1", true},
                                           {"HTTPS://etherscan.io/tx/0x1", true},
                                           {"hTTpS://x", true},
                                           {"http://etherscan.io", false},
                                           {"https:/etherscan.io", false},
                                           {" https://etherscan.io", false},
                                           {"file:///etc/passwd", false},
                                           {"https:", false},
                                           {"", false}})
        EXPECT_EQ(app::ui::https_link(c.url), c.opens) << c.url;
}
