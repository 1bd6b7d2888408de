#pragma once

#include "core/network/proxy_url.h"

namespace korvel::test {

// The proxy source of a machine without a proxy: every operation connects directly.
struct DirectConnection final : ProxySource {
    std::optional<QString> current() override { return std::nullopt; }
};

} // namespace korvel::test
