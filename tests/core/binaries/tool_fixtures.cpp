/*
 * Builds what the tests of the managed tools work on: fake tools, archives of them, a local server
 * with a catalog, and a test bed that joins these to the real manifest and manager classes.
 * Content goes from fakeTool, through makeArchive if wanted, into a CatalogTool, and
 * publishCatalog serves it with its own hash and size. CatalogServer answers requests while the
 * test goes on, so the tables both sides use are guarded by m_mutex. Timers fire at once but
 * record the delay that was asked for.
 */
#include "tool_fixtures.h"

#include "core/binaries/binary_downloader.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/managed_tools_manifest.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_process_runner.h"
#include "core/crypto/sha256.h"
#include "core/utils/json.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <archive.h>
#include <archive_entry.h>
#include <httplib.h>
#include <thread>

namespace korvel::test {

// Makes a shell script that prints versionLine for --version or -version and runs body for
// anything else. The result has exactly `size` bytes, as long as the script leaves room for "# "
// and the closing line break; a longer script is not cut. versionLine stands between single quotes
// in the script, so it must not contain one.
QByteArray fakeTool(const QString& versionLine, qint64 size, const QString& body)
{
    QByteArray script = "#!/bin/sh\ncase \"$1\" in\n  --version|-version) echo '" + versionLine.toUtf8() + "'; exit 0;;\nesac\n"
        + body.toUtf8() + "\nexit 0\n";
    // Padding that does not compress, so archives keep a believable size.
    QByteArray padding = "# ";
    // A fixed start value, so equal arguments give equal bytes and therefore an equal SHA-256.
    quint32 state = 2166136261u;
    while (script.size() + padding.size() + 1 < size) {
        state = state * 1664525u + 1013904223u;
        padding += char(state >> 24); // never read: the script exits before it
    }
    return script + padding + '\n';
}

QByteArray fakeToolFor(BinaryType type, const QString& versionLine, const QString& body)
{
    // Ten bytes above the minimum for this type, so a size check lets the tool through.
    return fakeTool(versionLine, minimumBytes(type) + 10, body);
}

// Writes a zip, or else a tar packed with xz, straight into memory. Entries keep the given order,
// and names are not checked or changed, so a test can put in odd paths and links.
QByteArray makeArchive(const std::vector<ArchiveEntry>& entries, bool zip)
{
    QByteArray output;
    archive* writer = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(writer);
    } else {
        archive_write_set_format_pax_restricted(writer);
        archive_write_add_filter_xz(writer);
    }
    archive_write_open(
        writer, &output, nullptr,
        [](archive*, void* target, const void* buffer, size_t length) -> la_ssize_t {
            // libarchive hands over its output in blocks, and `target` is the `output` above. The
            // return value reports the whole block as taken.
            static_cast<QByteArray*>(target)->append(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
            return static_cast<la_ssize_t>(length);
        },
        nullptr);
    for (const ArchiveEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.toUtf8().constData());
        // Links and plain files alike get 0755, so an unpacked tool can be run without further
        // steps.
        archive_entry_set_perm(entry, 0755);
        switch (item.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size has to be known before the header is written, since the data that follows
            // is measured against it.
            archive_entry_set_size(entry, item.data.size());
            break;
        case ArchiveEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.linkTarget.toUtf8().constData());
            break;
        case ArchiveEntry::Kind::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            // A hard link is a regular entry that names another one as its source. It has no data
            // of its own, so neither a size nor content is written.
            archive_entry_set_hardlink(entry, item.linkTarget.toUtf8().constData());
            break;
        }
        archive_write_header(writer, entry);
        if (item.kind == ArchiveEntry::Kind::file)
            archive_write_data(writer, item.data.constData(), item.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the remaining blocks and the end of the archive through the callback; without
    // it `output` would be cut short.
    archive_write_close(writer);
    archive_write_free(writer);
    return output;
}

QString sha256Of(const QByteArray& data)
{
    // The length is passed along, so content with zero bytes is hashed whole.
    return QString::fromStdString(crypto::sha256Hex(std::string_view(data.constData(), data.size())));
}

namespace {
// Owns the timer on behalf of the caller. Dropping the handle cancels the callback, and cancelling
// again does nothing because the pointer has been cleared.
class QueuedHandle final : public TimerSource::Handle {
public:
    explicit QueuedHandle(QTimer* timer)
        : m_timer(timer)
    {
    }
    ~QueuedHandle() override { cancel(); }
    void cancel() override
    {
        if (m_timer) {
            m_timer->stop();
            // The callback may cancel its own timer. Deleting it directly would destroy the object
            // in the middle of its signal, so the event loop does it later.
            m_timer->deleteLater();
            m_timer = nullptr;
        }
    }

private:
    QTimer* m_timer;
};
} // namespace

std::unique_ptr<TimerSource::Handle> ImmediateTimerSource::singleShot(Microseconds delay, Callback callback)
{
    // Recorded for tests that check waiting times, because the timer itself ignores the delay.
    delays.push_back(delay);
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(callback));
    // Zero means the next round of the event loop, not this call, so the caller holds the handle
    // before the callback can run.
    timer->start(0);
    return std::make_unique<QueuedHandle>(timer);
}

std::unique_ptr<TimerSource::Handle> ImmediateTimerSource::periodic(Microseconds interval, Callback callback)
{
    delays.push_back(interval);
    auto* timer = new QTimer;
    // Not single-shot: the callback runs again on each round of the event loop until the handle is
    // cancelled or dropped.
    QObject::connect(timer, &QTimer::timeout, timer, std::move(callback));
    timer->start(0);
    return std::make_unique<QueuedHandle>(timer);
}

CatalogServer::CatalogServer(const QString& folder)
    : m_certificate(TestCertificate::create(folder))
    , m_server(std::make_unique<LocalHttpServer>(m_certificate))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        const QString path = QString::fromStdString(request.path);
        std::lock_guard lock(m_mutex);
        // Counted before anything else is decided, so failed and unknown requests count too.
        ++m_counts[path];
        // Each request uses up one status: after failNext with 500 and 503, the first request gets
        // 500, the second 503, and the third the file.
        auto& failures = m_failures[path];
        if (!failures.empty()) {
            response.status = failures.front();
            failures.erase(failures.begin());
            return;
        }
        if (!m_files.contains(path)) {
            response.status = 404;
            return;
        }
        const QByteArray content = m_files.value(path);
        if (m_held.contains(path)) {
            const int firstBytes = m_held.value(path);
            auto sent = m_sent;
            // The provider runs after this handler has returned and released the lock. It
            // therefore carries its own copies and locks again where it touches shared tables.
            response.set_content_provider(
                size_t(content.size()), "application/octet-stream",
                [this, sent, path, content, firstBytes](size_t offset, size_t length, httplib::DataSink& sink) {
                    // The first call sends the opening bytes; a later one is recognised by its
                    // offset and waits. firstBytes must be above zero, or the offset would stay at
                    // 0.
                    if (offset == 0) {
                        const size_t size = std::min(length, size_t(firstBytes));
                        std::lock_guard lock(m_mutex);
                        (*sent)[path] += qint64(size);
                        return sink.write(content.constData(), size);
                    }
                    // Holds the body until the client closes the connection or the server goes.
                    if (m_closing.waitWhile([&sink] { return sink.is_writable(); }))
                        return false;
                    // Reached only when the client has closed the connection; a server that is
                    // shutting down leaves one line earlier and is not recorded. The lock is taken
                    // after the wait, since holding it through the wait would block other requests
                    // and the test's own calls.
                    std::lock_guard lock(m_mutex);
                    m_abandoned.insert(path);
                    return false;
                });
            return;
        }
        response.set_content(content.toStdString(), "application/octet-stream");
    };
    m_server->server().Get(".*", handler);
    m_server->server().set_keep_alive_max_count(1);
    // HEAD requests are answered here with 200 for any path. They don't reach the handler, so they
    // neither raise the count nor use up a status from failNext.
    m_server->server().set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (request.method == "HEAD") {
            response.status = 200;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Started last, so no request can arrive before the handlers are in place.
    m_server->start();
}

CatalogServer::~CatalogServer()
{
    // Closing the client's kept-alive connections first lets the server stop at once.
    m_network.reset();
    // Lets held responses end; stop() would otherwise wait for threads that are still sitting in
    // them.
    m_closing.open();
    m_server->stop();
}

void CatalogServer::put(const QString& path, const QByteArray& content)
{
    std::lock_guard lock(m_mutex);
    // Replaces the content only. A path once given to putHeld stays held.
    m_files.insert(path, content);
}

void CatalogServer::failNext(const QString& path, std::vector<int> statuses)
{
    std::lock_guard lock(m_mutex);
    // Replaces what was left of an earlier list instead of adding to it; an empty list ends the
    // failures.
    m_failures[path] = std::move(statuses);
}

void CatalogServer::putHeld(const QString& path, const QByteArray& content, int firstBytes)
{
    std::lock_guard lock(m_mutex);
    m_files.insert(path, content);
    m_held.insert(path, firstBytes);
}

bool CatalogServer::clientWentAway(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return m_abandoned.contains(path);
}

qint64 CatalogServer::bytesSent(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    // Only held files are counted. For a path served whole, or not asked for yet, this is 0.
    return m_sent->value(path);
}

int CatalogServer::requestCount(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return m_counts.value(path);
}

QString CatalogServer::url(const QString& path) const { return m_server->baseUrl() + path; }

ToolsHttp CatalogServer::http() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The server's own certificate is added to the trusted ones, since a connection would
    // otherwise fail in the TLS handshake.
    tls.addCaCertificates(QSslCertificate::fromPath(m_certificate.certificatePath));
    ToolsHttp http;
    // A bare pointer: the result may be used only as long as this server lives.
    http.network = m_network.get();
    http.userAgent = QStringLiteral("Korvel/test");
    http.tls = tls;
    return http;
}

ToolTestBed::ToolTestBed()
    : dir(std::make_unique<QTemporaryDir>())
    , server(std::make_unique<CatalogServer>(dir->path()))
    , clock(std::make_shared<ManualClock>())
    , timers(std::make_shared<ImmediateTimerSource>())
    , preferences(std::make_shared<MemoryToolPreferences>())
    , freeSpace(std::make_shared<FixedFolderFreeSpace>())
{
}

// The server stops before the other members go, among them the folder its certificate was created
// in.
ToolTestBed::~ToolTestBed() { server.reset(); }

// Without `base` the manifest is fetched from this bed's server; passing one points the client
// elsewhere while it still uses the server's network access and certificate.
std::shared_ptr<ManagedToolsManifest> ToolTestBed::catalog(bool useBackups, std::optional<QString> savedCopyFolder,
                                                           std::optional<QUrl> base, std::optional<QByteArray> embedded) const
{
    return std::make_shared<ManagedToolsManifest>(ManagedToolsManifest::Options{
        server->http(), base.value_or(QUrl(server->baseUrl())), useBackups, savedCopyFolder, embedded, clock, timers});
}

// The manager shares the bed's clock, timers, preferences and free space, so a test can change
// them through the bed after the manager has been built.
std::unique_ptr<BinaryManager> ToolTestBed::manager(const QString& supportFolder, std::shared_ptr<ManagedToolsManifest> catalog,
                                                   const QString& legacyFolder, std::chrono::milliseconds probeLimit) const
{
    BinaryManager::Options options{supportFolder, legacyFolder, preferences, std::move(catalog),
                                   std::make_shared<BinaryDownloader>(BinaryDownloader::Options{server->http(), timers}),
                                   std::make_shared<QProcessToolRunner>(), clock, timers, freeSpace};
    // First probe and retry get the same limit, so a short one shortens both.
    options.probeLimit = probeLimit;
    options.probeRetryLimit = probeLimit;
    return std::make_unique<BinaryManager>(options);
}

// A zip shaped like a one-folder build: the program at the top and its support files under
// _internal. An empty `program` is replaced by a fake tool above the minimum size; entries in
// `extra` are added at the end and remove none of the earlier ones.
QByteArray makeOneDirBuild(const QString& version, const std::vector<ArchiveEntry>& extra, const QByteArray& program)
{
    std::vector<ArchiveEntry> entries{{QStringLiteral("yt-dlp"),
                                       program.isEmpty() ? fakeToolFor(BinaryType::ytDlp, version) : program},
                                      {QStringLiteral("_internal/base_library.zip"), QByteArray("PK runtime")},
                                      {QStringLiteral("_internal/lib-dynload/_ssl.cpython-311-x86_64-linux-gnu.so"),
                                       QByteArray("ELF ssl")}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return makeArchive(entries, true);
}

CatalogTool oneDirTool(const QString& version, const QByteArray& archive)
{
    return {QStringLiteral("yt-dlp-onedir"), version, QStringLiteral("yt-dlp_linux.zip"), archive};
}

// For example oneDirTool with version "1.2" gives
// /media-tools/linux-x64/v2/yt-dlp-onedir/1.2/yt-dlp_linux.zip.
QString catalogToolPath(const CatalogTool& tool)
{
    return QStringLiteral("/media-tools/linux-x64/v2/%1/%2/%3").arg(tool.id, tool.version, tool.fileName);
}

// Writes a manifest with this one tool. Tools from an earlier catalog drop out of the list, though
// their files are still served.
void publishYtDlpOnly(CatalogServer& server, const QString& version)
{
    publishCatalog(server, {{QStringLiteral("yt-dlp"), version, QStringLiteral("yt-dlp"),
                             fakeToolFor(BinaryType::ytDlp, version)}});
}

// Serves each tool and then the manifest, so the list does not name a file before it is there.
// Hash and size come from the content itself; to make a download fail its check, a test can put()
// other bytes at catalogToolPath afterwards. Returns the manifest's exact bytes, which can be
// compared with a saved copy.
QByteArray publishCatalog(CatalogServer& server, const std::vector<CatalogTool>& tools)
{
    Json list = Json::array();
    for (const CatalogTool& tool : tools) {
        const QString path = catalogToolPath(tool);
        server.put(path, tool.content);
        list.push_back({{"id", tool.id.toStdString()},
                        {"version", tool.version.toStdString()},
                        {"filename", tool.fileName.toStdString()},
                        {"url", server.url(path).toStdString()},
                        {"sha256_after_signing", sha256Of(tool.content).toStdString()},
                        {"size", tool.content.size()}});
    }
    const Json manifest = {{"schema_version", 1}, {"platform", "linux-x64"}, {"tools", list}};
    const QByteArray text = QByteArray::fromStdString(manifest.dump(2));
    server.put(QStringLiteral("/media-tools/linux-x64/v2/manifest.json"), text);
    return text;
}

} // namespace korvel::test
