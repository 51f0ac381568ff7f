#include "net/hosts.h"

namespace net {

namespace {

// "https://host[:port]" of a service.
std::string_view service_base(Service s) {
    for (const auto& row : SERVICE_HOSTS)
        if (row.service == s) return row.base;
    return {};  // every enumerator has a row; an empty base makes the request fail its URL check
}

}  // namespace

std::string service_url(Service s, std::string_view path) {
    std::string url(service_base(s));
    url += path;
    return url;
}

}  // namespace net
