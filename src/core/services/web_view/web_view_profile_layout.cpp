/*
 * Moves a web view profile from its old folder to a new one in steps spread over two starts.
 * prepare() copies the old folder into a staging folder and renames that to the target;
 * markVerified() then leaves a marker in the target, and a later prepare() that sees the marker
 * deletes the old folder. Both methods hand their file work to runOnWorker, with a copy of the
 * layout so that the work does not depend on the migrator.
 */
#include "core/services/web_view/web_view_profile_layout.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

[[noreturn]] void failAt(const QString& message, const QString& path)
{
    throw FileSystemException(message, path, OsError{});
}

void removeFolder(const QString& path)
{
    QDir folder(path);
    if (folder.exists() && !folder.removeRecursively())
        failAt(u"Cannot delete folder"_s, path);
}

} // namespace

WebViewProfileLayout WebViewProfileLayout::forBrand(const QString& supportFolder, const QString& dataFolder,
                                                   const QString& brand)
{
    return {QDir(supportFolder).filePath(u"webview_data/"_s + brand),
            QDir(dataFolder).filePath(u"Dunvale/WebEngine/"_s + brand)};
}

QString WebViewProfileLayout::verifiedMarkerPath() const
{
    return QDir(targetPath).filePath(u".migration_verified_v1"_s);
}

WebViewProfileMigrator::WebViewProfileMigrator(WebViewProfileLayout layout)
    : m_layout(std::move(layout))
{
}

void WebViewProfileMigrator::copyDirectory(const QString& source, const QString& destination)
{
    // Hidden and system entries are off by default in QDir, so they are asked for by name;
    // otherwise they would be missing from the copy without an error.
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(destination).filePath(entry.fileName());
        // Links are tested first because isDir() and isFile() follow them and would answer for
        // what they point to.
        if (entry.isSymLink()) {
            failAt(u"Unsupported entry in WebView2 profile migration"_s, entry.filePath());
        } else if (entry.isDir()) {
            if (!QDir().mkdir(target))
                failAt(u"Cannot create folder"_s, target);
            copyDirectory(entry.filePath(), target);
        } else if (entry.isFile()) {
            // QFile::copy refuses to overwrite, and mkdir above fails on an existing folder, so
            // the destination must not already hold these names.
            if (!QFile::copy(entry.filePath(), target))
                failAt(u"Cannot copy file"_s, entry.filePath());
        } else {
            failAt(u"Unsupported entry in WebView2 profile migration"_s, entry.filePath());
        }
    }
}

QCoro::Task<QString> WebViewProfileMigrator::prepare()
{
    const WebViewProfileLayout layout = m_layout;
    auto work = [layout]() -> QString {
        // An existing target is used as it is, marked or not; the marker only decides whether the
        // old folder may go.
        if (QFileInfo(layout.targetPath).isDir()) {
            if (QFileInfo::exists(layout.verifiedMarkerPath()) && QFileInfo(layout.legacyPath).isDir()) {
                try {
                    removeFolder(layout.legacyPath);
                } catch (const std::exception& error) {
                    appLogger().warning(u"Retained WebView2 profile cleanup deferred: "_s + QString::fromUtf8(error.what()));
                }
            }
            return layout.targetPath;
        }
        // With no old profile there is nothing to copy, and the target path is returned without
        // being created.
        if (!QFileInfo(layout.legacyPath).isDir())
            return layout.targetPath;
        try {
            // Clears what an interrupted copy may have left, since copyDirectory() needs a fresh
            // folder.
            removeFolder(layout.stagingPath());
            if (!QDir().mkpath(layout.stagingPath()))
                failAt(u"Cannot create folder"_s, layout.stagingPath());
            copyDirectory(layout.legacyPath, layout.stagingPath());
            // The target name appears only after the whole copy has succeeded, which lets the
            // check at the top treat an existing folder as finished.
            if (!QDir().rename(layout.stagingPath(), layout.targetPath))
                failAt(u"Cannot move the copied profile into place"_s, layout.targetPath);
        } catch (...) {
            QDir(layout.stagingPath()).removeRecursively();
            throw;
        }
        return layout.targetPath;
    };
    auto running = runOnWorker(std::move(work));
    co_return co_await std::move(running);
}

QCoro::Task<> WebViewProfileMigrator::markVerified()
{
    const WebViewProfileLayout layout = m_layout;
    auto work = [layout] {
        if (!QFileInfo(layout.targetPath).isDir())
            return;
        QFile marker(layout.verifiedMarkerPath());
        // The text is 9 bytes, eight letters and a newline; flush() brings out write errors that
        // buffering would otherwise hold back.
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) || marker.write("verified\n") != 9
            || !marker.flush())
            failAt(u"Cannot write the profile marker"_s, layout.verifiedMarkerPath());
        marker.close();
    };
    auto running = runOnWorker(std::move(work));
    co_await std::move(running);
}

} // namespace korvel
