#pragma once

#include "core/platform/clock.h"
#include "core/ui/app_image_cache.h"

#include <QString>
#include <memory>

namespace korvel::test {

// The process's image cache for a test whose web images come from its own
// server on loopback, which the cache takes for the open internet here; it
// lives in `folder` and answers AppImageCache::manager() until it goes.
class LoopbackImageCache final {
public:
    explicit LoopbackImageCache(const QString& folder) {
        AppImageCache::Settings settings;
        settings.addresses.isPublic = [](const QHostAddress& address) { return address.isLoopback(); };
        m_cache = std::make_unique<AppImageCache>(folder, std::make_shared<SystemClock>(), settings);
        AppImageCache::install(m_cache.get());
    }
    ~LoopbackImageCache() { AppImageCache::install(nullptr); }
    LoopbackImageCache(const LoopbackImageCache&) = delete;
    LoopbackImageCache& operator=(const LoopbackImageCache&) = delete;

private:
    std::unique_ptr<AppImageCache> m_cache;
};

} // namespace korvel::test
