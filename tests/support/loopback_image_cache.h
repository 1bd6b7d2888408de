#pragma once

#include "core/platform/clock.h"
#include "core/ui/app_image_cache.h"

#include <QHostAddress>

#include <memory>

namespace korvel::test {

// The process's image cache for a test that serves its pictures on
// loopback: kept in `folder`, taking loopback for the open internet, and
// installed until the returned cache goes.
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

    // Transfers running or waiting; a test lets them end before the cache
    // goes, so none is left suspended.
    int activeDownloads() const { return m_cache->activeDownloads(); }

private:
    std::unique_ptr<AppImageCache> m_cache;
};

} // namespace korvel::test
