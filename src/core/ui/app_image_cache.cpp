/*
 * Keeps downloaded images as files named by a hash of their address, with an index in memory that
 * is rebuilt from the folder at start. A fetch either answers from a fresh entry or joins the
 * address's Transfer, which passes through the queue, a download slot and a store on a worker
 * thread before settle answers its waiters. The Transfer stays in m_transfers for that whole path,
 * which is what makes later requests join it. The index, queue and transfers are touched on the
 * main thread only; the worker sees just the path, bytes and time it was given.
 */
#include "core/ui/app_image_cache.h"

#include "core/config/brand_config.h"
#include "core/logging/app_logger.h"
#include "core/network/shared_http_client.h"
#include "core/platform/path_service.h"
#include "core/platform/private_folder.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/durable_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

namespace korvel {

namespace {

const QByteArray kUserAgent = "Mozilla/5.0 Korvel-Image/1.0";

// Accepts exactly what keyOf produces: a SHA-256 hash of 32 bytes written as 64 lowercase hex
// digits. The two must change together, or loadIndex would delete the stored images.
bool isStoredName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(name).hasMatch();
}

// Stores the bytes under their final name in one step and stamps the file
// with the cache's own time, which decides when it goes stale.
bool storeFile(const QString& path, const QByteArray& bytes, const QDateTime& at) {
    try {
        writeFileDurably(path, bytes, {.mode = 0600});
    } catch (const std::exception&) {
        // Reported as a result because this runs on a worker, and QtConcurrent would otherwise
        // rethrow the exception where the result is read.
        return false;
    }
    QFile file(path);
    // ReadWrite opens the file without truncating it, which WriteOnly would do. The stamp matters
    // only to loadIndex at a later start, so the store counts as done even if the file can't be
    // opened for it.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(at, QFileDevice::FileModificationTime);
    return true;
}

} // namespace

AppImageCache::AppImageCache(QString folder, std::shared_ptr<const Clock> clock, Settings settings,
                             QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_clock(std::move(clock)), m_settings(settings),
      m_network(new QNetworkAccessManager(this)) {
    // The network manager takes ownership of the factory, so the function must return a new object
    // for it.
    if (m_settings.proxyFactory)
        m_network->setProxyFactory(m_settings.proxyFactory());
    const PrivateFolderStatus status = preparePrivateFolder(m_folder);
    m_usable = status == PrivateFolderStatus::ready;
    if (m_usable)
        loadIndex();
    else
        appLogger().warning(QStringLiteral("AppImageCache: the folder ") + m_folder +
                            QStringLiteral(" is not private to this user; web images stay unshown"));
}

AppImageCache::~AppImageCache() {
    // Must come before the aborts. The QPointer in download is still set while this destructor
    // runs, so the flag is what stops a resumed download from calling received, which would start
    // queued downloads and answer waiters.
    m_closing = true;
    // An aborted reply ends its transfer's task now, before the manager goes.
    const auto replies = m_network->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
}

namespace {
AppImageCache* installedCache = nullptr;
} // namespace

AppImageCache* AppImageCache::install(AppImageCache* cache) {
    return std::exchange(installedCache, cache);
}

AppImageCache& AppImageCache::manager() {
    if (installedCache)
        return *installedCache;
    // Built on the first call that finds no installed cache and not deleted afterwards, so
    // references to it stay valid until the process ends.
    static AppImageCache* cache = [] {
        const QString key = brandName(BrandConfig::current().brand()) + QStringLiteral("_image_cache");
        const QString folder = PlatformPathService().applicationCacheDirectory() + QLatin1Char('/') + key;
        Settings settings;
        settings.proxyFactory = &SharedHttpClient::newToolsProxyFactory;
        return new AppImageCache(folder, std::make_shared<SystemClock>(), settings);
    }();
    return *cache;
}

QString AppImageCache::keyOf(const QUrl& address) {
    return QString::fromLatin1(
        QCryptographicHash::hash(address.toEncoded(QUrl::FullyEncoded), QCryptographicHash::Sha256).toHex());
}

QString AppImageCache::pathOf(const QString& key) const {
    return m_folder + QLatin1Char('/') + key;
}

// Files are read oldest first, so the use counter rises with their age order: images stored on 1
// May and 3 May get 1 and 2, and the first is evicted earlier. Store time stands in for last use,
// which isn't saved. Any file with another name is deleted, hidden ones included, so the folder
// must hold nothing else.
void AppImageCache::loadIndex() {
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo& file : files) {
        if (!isStoredName(file.fileName())) {
            // A write cut short by a crash.
            QFile::remove(file.filePath());
            continue;
        }
        m_entries.insert(file.fileName(),
                         Entry{fromDateTime(file.lastModified()), ++m_useCounter});
    }
    evict();
}

void AppImageCache::fetch(const QUrl& address, QObject* receiver, Answer answer) {
    const QString scheme = address.scheme().toLower();
    if (!m_usable || !address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        answer(std::nullopt);
        return;
    }
    const QString key = keyOf(address);
    if (auto it = m_entries.find(key); it != m_entries.end() && !m_transfers.contains(key)) {
        // With the default 30 days, an image stored 29 days ago is answered at once and one of
        // exactly 30 days is downloaded again.
        if (m_clock->now() - it->stored < m_settings.stalePeriod) {
            // Use protects the entry from eviction but leaves `stored` alone, so a popular image
            // still goes stale on time.
            it->lastUse = ++m_useCounter;
            answer(pathOf(key));
            return;
        }
    }
    auto transfer = m_transfers.find(key);
    const bool added = transfer == m_transfers.end();
    if (added)
        transfer = m_transfers.insert(key, Transfer{address, {}});
    // Listed before startWaiting, since settle answers just the waiters present when a transfer
    // ends.
    transfer->waiters.push_back(Waiter{QPointer<QObject>(receiver), std::move(answer)});
    if (added) {
        m_queue.push_back(key);
        startWaiting();
    }
}

void AppImageCache::startWaiting() {
    // With a limit of 10 and 12 new addresses, 10 start and two stay queued until received frees a
    // slot.
    while (!m_queue.empty() && int(m_running.size()) < m_settings.maxConcurrentDownloads) {
        const QString key = m_queue.front();
        m_queue.pop_front();
        start(key);
    }
}

void AppImageCache::start(const QString& key) {
    // Takes the slot before the download begins, because received gives it back by removing this
    // key.
    m_running.push_back(key);
    detach(download(key, m_transfers[key].address), this);
}

// The cache's network manager owns the transfer: a cache that goes ends it
// without an answer.
QCoro::Task<> AppImageCache::download(QString key, QUrl address) {
    // The coroutine outlives its caller, so it holds its arguments by value and checks through
    // this pointer, after the wait, whether the cache still exists.
    const QPointer<AppImageCache> life(this);
    const PinnedFetch fetch{m_network, m_settings.addresses, m_settings.maxBytes, kUserAgent};
    std::optional<QByteArray> bytes;
    try {
        auto fetching = fetch.get(address, {});
        bytes = co_await std::move(fetching);
    } catch (const std::exception&) {
        bytes.reset();
    }
    if (!life || life->m_closing)
        co_return;
    received(key, std::move(bytes));
}

void AppImageCache::received(const QString& key, std::optional<QByteArray> bytes) {
    // The slot is freed before the file is written, so a slow disk doesn't hold up the next
    // download.
    m_running.erase(std::remove(m_running.begin(), m_running.end(), key), m_running.end());
    startWaiting();
    // An empty body counts as a failure. Nothing is stored for it, so the next fetch of the
    // address tries again.
    if (!bytes || bytes->isEmpty()) {
        settle(key, std::nullopt);
        return;
    }
    // Read once, so the index entry and the file's stamp agree on the image's age after a restart.
    const Instant at = m_clock->now();
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, at] {
        watcher->deleteLater();
        stored(key, at, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(storeFile, pathOf(key), std::move(*bytes), toUtcDateTime(at)));
}

void AppImageCache::stored(const QString& key, Instant at, bool ok) {
    if (!ok) {
        m_entries.remove(key);
        settle(key, std::nullopt);
        return;
    }
    // The new entry has the highest use number, so with a limit of at least 1 evict removes others
    // first and the path answered below still exists.
    m_entries.insert(key, Entry{at, ++m_useCounter});
    evict();
    settle(key, pathOf(key));
}

void AppImageCache::settle(const QString& key, std::optional<QString> file) {
    // Answers may ask again, for this address too; the transfer is over first.
    const std::vector<Waiter> waiters = m_transfers.take(key).waiters;
    for (const Waiter& waiter : waiters) {
        // Empty once the receiver is destroyed. A null receiver is skipped here as well, so
        // callers must pass a live object to hear about a download.
        if (waiter.receiver)
            waiter.answer(file);
    }
}

// Does nothing for an address that has no entry and no file.
void AppImageCache::forget(const QUrl& address) {
    const QString key = keyOf(address);
    m_entries.remove(key);
    QFile::remove(pathOf(key));
}

void AppImageCache::evict() {
    const qsizetype excess = m_entries.size() - m_settings.maxObjects;
    if (excess <= 0)
        return;
    std::vector<std::pair<quint64, QString>> byUse;
    byUse.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byUse.emplace_back(it->lastUse, it.key());
    // Just the `excess` lowest use numbers need sorting to the front: 203 entries under a limit of
    // 200 put three there. Use numbers are unique, so the key never decides the order.
    std::partial_sort(byUse.begin(), byUse.begin() + excess, byUse.end());
    // Removed at once rather than on a worker, so a later store of the same
    // address can never be undone by a late removal.
    for (qsizetype i = 0; i < excess; ++i) {
        m_entries.remove(byUse[i].second);
        QFile::remove(pathOf(byUse[i].second));
    }
}

} // namespace korvel
