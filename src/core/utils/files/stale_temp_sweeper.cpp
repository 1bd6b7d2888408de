/*
 * Deletes leftover temporary folders that pass three tests in turn: name, content and age. Each
 * public entry point fills in a `Sweep` with its own tests, age limit and log wording, and passes
 * it to `sweepOnWorker`, which runs `sweepNow` on the shared pool. The result is the number of
 * folders removed, and an exception on the way turns into zero.
 */
#include "core/utils/files/stale_temp_sweeper.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/worker.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <functional>
#include <utility>
#include <vector>

namespace korvel {
namespace {

using namespace std::chrono_literals;

// The rules of one sweep. `match` works in two stages: the name picks a content test, which then
// runs on the opened folder, so folders with other names are never listed.
struct Sweep {
    // The expected content for a folder name, or none when the name does not qualify.
    std::function<std::optional<std::function<bool(const QDir&)>>(const QString& name)> match;
    std::chrono::seconds minimumAge;
    // When true, age counts from the latest change anywhere in the tree; when false, from the
    // folder's own modification time.
    bool newestChange;
    // Starts with a space and, joined to one of the two endings, completes the log line.
    QString phrase;
    QString singular;
    QString plural;
};

// Something must follow the prefix: "kvl_df_" alone does not qualify, "kvl_df_7" does.
bool qualifies(const QString& name, const QString& prefix) {
    return name.size() > prefix.size() && name.startsWith(prefix);
}

// Direct entries, links not followed.
QFileInfoList entriesOf(const QDir& dir) {
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

bool isFileNotLink(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink();
}

// An empty folder passes as well, which covers a run that stopped before it wrote its file. A
// subfolder, a link or a second entry makes it fail.
bool holdsOnly(const QDir& dir, const QString& expected) {
    const QFileInfoList entries = entriesOf(dir);
    return entries.isEmpty() ||
           (entries.size() == 1 && isFileNotLink(entries[0]) && entries[0].fileName() == expected);
}

// True for an empty folder; one subfolder, link or unaccepted file is enough to keep the whole
// folder.
bool holdsOnlyFiles(const QDir& dir, const std::function<bool(const QFileInfo&)>& accepted) {
    const QFileInfoList entries = entriesOf(dir);
    return std::all_of(entries.begin(), entries.end(),
                       [&](const QFileInfo& entry) { return isFileNotLink(entry) && accepted(entry); });
}

// Writing to an existing file changes that file's time but not its folder's, so the whole tree is
// walked to notice a run that is still working.
QDateTime newestChange(const QFileInfo& folder) {
    QDateTime newest = folder.lastModified();
    QDirIterator it(folder.filePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        newest = std::max(newest, it.fileInfo().lastModified());
    }
    return newest;
}

int sweepNow(const QString& root, const Sweep& sweep) {
    const QDir dir(root);
    if (!dir.exists())
        return 0;
    // With a 24 hour limit at noon, a folder last changed at 11:59 yesterday is old enough; one
    // changed at exactly 12:00 is kept, since the comparison below is strict.
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-sweep.minimumAge.count());
    int deleted = 0;
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // The directory filter also lists links to directories; skipping them confines the sweep
        // to real folders directly under `root`.
        if (entry.isSymLink() || !entry.isDir())
            continue;
        const auto contentTest = sweep.match(entry.fileName());
        if (!contentTest)
            continue;
        QDir folder(entry.filePath());
        if (!(*contentTest)(folder))
            continue;
        // Comes last because the tree walk can be the costliest test.
        const QDateTime age = sweep.newestChange ? newestChange(entry) : entry.lastModified();
        if (!(age < cutoff))
            continue;
        // False when some entry could not be deleted. Such a folder is left out of the count,
        // though part of its content may be gone.
        if (folder.removeRecursively())
            ++deleted;
    }
    if (deleted > 0) {
        // One credential folder reads "Reclaimed 1 stale credential temp directory", three end in
        // "directories".
        appLogger().info(QStringLiteral("Reclaimed %1%2%3")
                             .arg(deleted)
                             .arg(sweep.phrase, deleted == 1 ? sweep.singular : sweep.plural));
    }
    return deleted;
}

// Takes both arguments by value, so the coroutine frame owns them across the suspension whatever
// the caller does with its own copies.
QCoro::Task<int> sweepOnWorker(QString root, Sweep sweep) {
    try {
        auto work = [root, sweep] { return sweepNow(root, sweep); };
        co_return co_await runOnWorker(std::move(work));
    } catch (...) {
        co_return 0;
    }
}

// A staging folder of one download that holds nothing but its accepted files.
Sweep stagingSweep(QString prefix, std::function<bool(const QFileInfo&)> accepted, QString phrase) {
    // Both lambdas copy what they need, because the stored test is called after this function has
    // returned.
    return Sweep{[prefix, accepted](const QString& name) -> std::optional<std::function<bool(const QDir&)>> {
                     if (!qualifies(name, prefix))
                         return std::nullopt;
                     return [accepted](const QDir& dir) { return holdsOnlyFiles(dir, accepted); };
                 },
                 24h,
                 true,
                 std::move(phrase),
                 QString(),
                 QStringLiteral("s")};
}

} // namespace

QCoro::Task<int> StaleCredentialTempSweeper::run(QString tempFolder) {
    // Pairs a folder prefix with the one file name allowed inside. Static, so the matcher below
    // can read it from the worker thread without a capture.
    static const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral(".korvel-ytdlp-auth-"), QStringLiteral("headers.conf")},
        {QStringLiteral(".dunvale-gallery-proxy-"), QStringLiteral("proxy.json")},
        {QStringLiteral(".korvel-ytdlp-cookies-"), QStringLiteral("cookies.txt")},
        {QStringLiteral("korvel-browser-extract-"), QStringLiteral(".cookies.txt")},
        {QStringLiteral(".dunvale-ytdlp-webview-"), QStringLiteral("watch.html")},
    };
    // Age is the folder's own time against six hours, without a tree walk.
    Sweep sweep{[](const QString& name) -> std::optional<std::function<bool(const QDir&)>> {
                    for (const auto& [prefix, file] : expected) {
                        if (qualifies(name, prefix))
                            return [file = file](const QDir& dir) { return holdsOnly(dir, file); };
                    }
                    return std::nullopt;
                },
                6h,
                false,
                QStringLiteral(" stale credential temp director"),
                QStringLiteral("y"),
                QStringLiteral("ies")};
    co_return co_await sweepOnWorker(std::move(tempFolder), std::move(sweep));
}

QCoro::Task<int> StaleCredentialTempSweeper::runScratch(QString tempFolder) {
    static const QStringList prefixes{QStringLiteral("kvl_df_"), QStringLiteral("kvl_stt_"),
                                      QStringLiteral("kvl_sub_"), QStringLiteral("kvl_twopass_")};
    // The content test accepts anything, so here the name and 24 hours without a change in the
    // tree decide alone.
    Sweep sweep{[](const QString& name) -> std::optional<std::function<bool(const QDir&)>> {
                    for (const QString& prefix : prefixes) {
                        if (qualifies(name, prefix))
                            return [](const QDir&) { return true; };
                    }
                    return std::nullopt;
                },
                24h,
                true,
                QStringLiteral(" stale scratch temp director"),
                QStringLiteral("y"),
                QStringLiteral("ies")};
    co_return co_await sweepOnWorker(std::move(tempFolder), std::move(sweep));
}

QCoro::Task<int> StaleCredentialTempSweeper::runGalleryCli(QString folder) {
    // A single file without the ".part" ending keeps the folder, so finished downloads are not
    // removed with the partial ones.
    Sweep sweep = stagingSweep(
        QStringLiteral(".dunvale-gdl-"),
        [](const QFileInfo& f) { return f.filePath().endsWith(QStringLiteral(".part")); },
        QStringLiteral(" stale gallery-dl partial folder"));
    co_return co_await sweepOnWorker(folder, std::move(sweep));
}

QCoro::Task<int> StaleCredentialTempSweeper::runGalleryDirect(QString folder) {
    // Only direct files whose names start with "transfer." may be present; anything else keeps the
    // folder.
    Sweep sweep = stagingSweep(
        QStringLiteral(".dunvale-gallery-direct-"),
        [](const QFileInfo& f) { return f.fileName().startsWith(QStringLiteral("transfer.")); },
        QStringLiteral(" stale gallery transfer workspace"));
    co_return co_await sweepOnWorker(folder, std::move(sweep));
}

} // namespace korvel
