#pragma once

#include "core/network/pinned_fetch.h"
#include "core/platform/clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkProxyFactory;

namespace korvel {

// The application's one cache of web images (thumbnails, site favicons): each
// address is downloaded once into a private folder and answered from there
// while it is fresh. Views ask for an address and get the file that holds it;
// they decode it themselves. A download connects to the address its check
// resolved and goes the way the proxy factory routes it, as every request of
// the app does. Used from the main thread only.
class AppImageCache final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // A stored image older than this is downloaded again.
        std::chrono::seconds stalePeriod = std::chrono::days(30);
        // The most recently used images kept on disk; older ones are deleted.
        int maxObjects = 200;
        int maxConcurrentDownloads = 10;
        // A larger answer is refused rather than stored.
        qint64 maxBytes = 32 * 1024 * 1024;
        // Which addresses may be asked: public ones only.
        AddressPolicy addresses;
        // The route of every download; none goes without a proxy.
        std::function<QNetworkProxyFactory*()> proxyFactory;
    };
    // The file holding the image, or none when there is no image to show.
    using Answer = std::function<void(std::optional<QString> file)>;

    // Keeps the images in `folder`, made 0700 for this user alone.
    AppImageCache(QString folder, std::shared_ptr<const Clock> clock, Settings settings,
                  QObject* parent = nullptr);
    ~AppImageCache() override;

    // The process's cache, made at first use in the platform's cache folder
    // under the brand's key ("korvel_image_cache"), routed through the user's proxy.
    static AppImageCache& manager();
    // Makes `cache` what manager() answers from now on, before any view asked
    // (a test whose images come from loopback); the caller keeps it alive.
    // Answers the cache installed before, null when there was none.
    static AppImageCache* install(AppImageCache* cache);

    // Answers `receiver` (unless it is gone by then) with the stored file of
    // `address`, downloading it first when missing or stale. However many ask
    // for one address, it is downloaded once; at most `maxConcurrentDownloads`
    // run at a time, the rest wait in order. Only http and https are fetched.
    // A cached answer comes at once, before this returns.
    void fetch(const QUrl& address, QObject* receiver, Answer answer);

    // Drops the stored file of `address` and its entry: a picture that must
    // not outlive what it shows (a clip moved into the vault).
    void forget(const QUrl& address);

    QString folder() const { return m_folder; }
    // Downloads under way, for checks.
    int activeDownloads() const { return int(m_running.size()); }

private:
    struct Entry {
        Instant stored;
        quint64 lastUse = 0;
    };
    struct Waiter {
        QPointer<QObject> receiver;
        Answer answer;
    };
    struct Transfer {
        QUrl address;
        std::vector<Waiter> waiters;
    };

    static QString keyOf(const QUrl& address);
    QString pathOf(const QString& key) const;
    void loadIndex();
    void startWaiting();
    void start(const QString& key);
    QCoro::Task<> download(QString key, QUrl address);
    void received(const QString& key, std::optional<QByteArray> bytes);
    void stored(const QString& key, Instant at, bool ok);
    void settle(const QString& key, std::optional<QString> file);
    // Deletes the least recently used files beyond the limit.
    void evict();

    QString m_folder;
    bool m_usable = false;
    // Set while the cache goes: the transfers it aborts answer no one.
    bool m_closing = false;
    std::shared_ptr<const Clock> m_clock;
    Settings m_settings;
    QNetworkAccessManager* m_network;
    QHash<QString, Entry> m_entries;
    quint64 m_useCounter = 0;
    QHash<QString, Transfer> m_transfers;
    std::deque<QString> m_queue;
    std::vector<QString> m_running;
};

} // namespace korvel
