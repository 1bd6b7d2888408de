#pragma once

#include "core/platform/clock.h"
#include "core/ui/app_image_cache.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>

#include <memory>

namespace korvel::test {

// The process's image cache for a test that serves its pictures on
// loopback: kept in `folder`, taking loopback for the open internet, and
// installed until the returned cache goes, when the one before comes back.
// Names other than "localhost" are never looked up, so a picture of a web
// address shows the fallback at once and no test waits on, or leaves
// behind, a lookup that cannot answer here.
class LoopbackImageCache final {
public:
    explicit LoopbackImageCache(const QString& folder) {
        keepForTheProcess();
        start(folder);
    }
    ~LoopbackImageCache() { AppImageCache::install(m_previous); }
    LoopbackImageCache(const LoopbackImageCache&) = delete;
    LoopbackImageCache& operator=(const LoopbackImageCache&) = delete;

    // Transfers running or waiting; a test lets them end before the cache
    // goes, so none is left suspended.
    int activeDownloads() const { return m_cache->activeDownloads(); }

    // Installs, once for the process and until its application goes, one
    // such cache in a folder of its own, beneath any a test installs: what
    // a view shows of a web address never leaves the machine.
    static void keepForTheProcess() {
        struct Kept {
            QTemporaryDir folder;
            LoopbackImageCache images{folder.filePath(QStringLiteral("images")), Underneath{}};
        };
        static std::unique_ptr<Kept> kept;
        if (kept)
            return;
        kept = std::make_unique<Kept>();
        qAddPostRoutine([] { kept.reset(); });
    }

private:
    struct Underneath {};
    LoopbackImageCache(const QString& folder, Underneath) { start(folder); }

    void start(const QString& folder) {
        AppImageCache::Settings settings;
        settings.addresses.isPublic = [](const QHostAddress& address) { return address.isLoopback(); };
        settings.addresses.resolve = [](const QString& host) {
            return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                       ? QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}
                       : QList<QHostAddress>{};
        };
        m_cache = std::make_unique<AppImageCache>(folder, std::make_shared<SystemClock>(), settings);
        m_previous = AppImageCache::install(m_cache.get());
    }

    std::unique_ptr<AppImageCache> m_cache;
    AppImageCache* m_previous = nullptr;
};

} // namespace korvel::test
