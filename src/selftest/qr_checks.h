// The QR block of the offline self-test (it keeps the qr:: name the self-test calls it by): encode, read back, payment links, clipboard bitmaps and
// address-list pages, end to end without files, network or window.
#pragma once

#include <string>
#include <vector>

#include "selftest/check.h"

namespace qr {

// The 13 QR checks in their fixed order.
std::vector<selftest::CheckResult> run_qr_checks();

}  // namespace qr
