#pragma once

#include "core/binaries/binary_type.h"
#include "core/binaries/tool_errors.h"
#include "core/binaries/tools_http.h"
#include "core/platform/timer_source.h"
#include "core/services/disk_space/folder_free_space.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_latch.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <qcorotask.h>
#include <vector>

namespace korvel {
class BinaryManager;
class ManagedToolsManifest;
class MemoryToolPreferences;
} // namespace korvel

namespace korvel::test {

// A shell-script stand-in for a tool: prints `versionLine` for its version
// switch, runs `body` otherwise, padded to at least `size` bytes.
QByteArray fakeTool(const QString& versionLine, qint64 size, const QString& body = {});
QByteArray fakeToolFor(BinaryType type, const QString& versionLine, const QString& body = {});

struct ArchiveEntry {
    enum class Kind { file, symlink, hardlink };
    QString name;
    QByteArray data;
    Kind kind = Kind::file;
    QString linkTarget;
};
// An xz-compressed tar (or a zip with `zip` set) holding the entries.
QByteArray makeArchive(const std::vector<ArchiveEntry>& entries, bool zip = false);

// A one-dir yt-dlp build as the catalog ships it: the program and its runtime
// folder (with a shared object), followed by `extra` entries. `program`
// replaces the working stand-in of the program.
QByteArray makeOneDirBuild(const QString& version, const std::vector<ArchiveEntry>& extra = {},
                           const QByteArray& program = {});

QString sha256Of(const QByteArray& data);

// Timers that fire on the next loop turn and remember the delays asked for.
class ImmediateTimerSource final : public TimerSource {
public:
    std::unique_ptr<Handle> singleShot(Microseconds delay, Callback callback) override;
    std::unique_ptr<Handle> periodic(Microseconds interval, Callback callback) override;
    std::vector<Microseconds> delays;
};

// An HTTPS catalog server on 127.0.0.1 serving files from memory. A path may
// be given a list of statuses to answer before its content.
class CatalogServer final {
public:
    explicit CatalogServer(const QString& folder);
    ~CatalogServer();

    void put(const QString& path, const QByteArray& content);
    void failNext(const QString& path, std::vector<int> statuses);
    // Sends the first `firstBytes` of `content`, then holds the rest back until the client goes away.
    void putHeld(const QString& path, const QByteArray& content, int firstBytes);
    qint64 bytesSent(const QString& path) const;
    // True once a held body stopped because its client had gone.
    bool clientWentAway(const QString& path) const;
    int requestCount(const QString& path) const;
    QString url(const QString& path) const;
    QString baseUrl() const { return m_server->baseUrl(); }
    ToolsHttp http() const;

private:
    TestCertificate m_certificate;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    mutable std::mutex m_mutex;
    QMap<QString, QByteArray> m_files;
    QMap<QString, std::vector<int>> m_failures;
    QMap<QString, int> m_counts;
    QMap<QString, int> m_held;
    TestLatch m_closing;
    std::shared_ptr<QMap<QString, qint64>> m_sent = std::make_shared<QMap<QString, qint64>>();
    QSet<QString> m_abandoned;
};


// The free bytes a test sets for every folder; unknown until it does.
class FixedFolderFreeSpace final : public FolderFreeSpace {
public:
    std::optional<qint64> bytes;

    std::optional<qint64> freeBytesIn(const QString&) const override { return bytes; }
};

// What every tool test runs against: a temporary folder, an HTTPS catalog
// server, a manual clock, immediate timers, in-memory preferences and a
// volume of unknown free space.
struct ToolTestBed {
    ToolTestBed();
    ~ToolTestBed();

    std::shared_ptr<ManagedToolsManifest> catalog(bool useBackups, std::optional<QString> savedCopyFolder,
                                                  std::optional<QUrl> base = std::nullopt,
                                                  std::optional<QByteArray> embedded = std::nullopt) const;
    // `probeLimit` bounds each run of a tool's version check and its retry.
    std::unique_ptr<BinaryManager> manager(const QString& supportFolder, std::shared_ptr<ManagedToolsManifest> catalog,
                                           const QString& legacyFolder = {},
                                           std::chrono::milliseconds probeLimit = std::chrono::seconds(5)) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CatalogServer> server;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ImmediateTimerSource> timers;
    std::shared_ptr<MemoryToolPreferences> preferences;
    std::shared_ptr<FixedFolderFreeSpace> freeSpace;
};

// One catalog entry as the server publishes it.
struct CatalogTool {
    QString id;
    QString version;
    QString fileName;
    QByteArray content;
};
// Publishes the tools and a manifest.json naming them; answers the manifest text.
QByteArray publishCatalog(CatalogServer& server, const std::vector<CatalogTool>& tools);
QString catalogToolPath(const CatalogTool& tool);
// The catalog entry of a one-dir yt-dlp build.
CatalogTool oneDirTool(const QString& version, const QByteArray& archive);
// A catalog of yt-dlp alone, at `version`.
void publishYtDlpOnly(CatalogServer& server, const QString& version);

// A task's value or the text of what it threw (waitFor alone never returns
// from a task that throws).
template <class T>
struct Outcome {
    std::optional<T> value;
    QString error;
};

template <class T>
Outcome<T> waitOutcome(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = waitTask(std::move(task));
    } catch (const std::exception& error) {
        outcome.error = describeError(error);
    }
    return outcome;
}

} // namespace korvel::test
