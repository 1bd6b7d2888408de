#include "core/utils/files/file_utils.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_model/domain/services/download_referer_holder.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {
// A file older than the row by more than this was there before the download.
constexpr auto kPreExistingSlack = std::chrono::seconds(2);
const QList<DownloadStatus> kPausable = {DownloadStatus::downloading};
} // namespace

QCoro::Task<bool> DownloadRepositoryImpl::commitPauseUnlessCompleted(qint64 id) {
    auto awaiting =
        m_deps.localDataSource->transitionDownloadStatusIfCurrent(kPausable, id, DownloadStatus::paused);
    if (co_await std::move(awaiting))
        co_return true;
    const auto row = co_await readRow(id);
    if (row && row->status == DownloadStatus::completed)
        co_return false;
    if (row && row->status == DownloadStatus::paused)
        co_return true;
    throw AppException::download(QStringLiteral("This download can no longer be paused."));
}

QCoro::Task<bool> DownloadRepositoryImpl::hasBrowserRequestContext(qint64 id, QString url) {
    auto reading = takeBrowserRequestContext(id, std::move(url), false);
    const auto context = co_await std::move(reading);
    co_return context.has_value();
}

QCoro::Task<std::optional<BrowserDirectRequestContext>>
DownloadRepositoryImpl::takeBrowserRequestContext(qint64 id, QString url, bool oneShotPost) {
    const auto vault = m_deps.directRequestVault;
    if (!vault || id < 1)
        co_return std::nullopt;
    auto taking = oneShotPost ? vault->consumeOneShotPost(id, std::move(url)) : vault->read(id, std::move(url));
    co_return co_await std::move(taking);
}

QCoro::Task<std::optional<browser::BrowserSessionCredentials>>
DownloadRepositoryImpl::readBrowserCredentials(QString browserIntentId) {
    const auto vault = m_deps.sessionCookieVault;
    if (!vault)
        co_return std::nullopt;
    auto reading = vault->readCredentials(std::move(browserIntentId));
    co_return co_await std::move(reading);
}

QCoro::Task<> DownloadRepositoryImpl::deleteBrowserSecrets(std::optional<QString> browserIntentId, qint64 id,
                                                           std::optional<QString> url) {
    // The stores are held here, so the removals finish whoever drops this repository.
    const auto directRequests = m_deps.directRequestVault;
    const auto sessionCookies = m_deps.sessionCookieVault;
    const auto referers = m_deps.refererHolder;
    if (directRequests && id >= 1)
        co_await directRequests->remove(id);
    if (sessionCookies && browserIntentId)
        co_await sessionCookies->remove(*browserIntentId);
    if (url)
        referers->remove(*url);
}

QCoro::Task<> DownloadRepositoryImpl::deleteCancelledOperationOutput(DownloadEntity row, QString outputPath) {
    const QString absolute = QDir::cleanPath(QFileInfo(outputPath).absoluteFilePath());
    const auto resolved =
        FileUtils::resolvePathWithinRoot(QDir(row.savePath).relativeFilePath(absolute), row.savePath);
    if (!resolved || QDir::cleanPath(*resolved) != absolute) {
        warn(
            QStringLiteral("Refused to remove cancelled output outside its save directory: #%1").arg(row.id));
        co_return;
    }
    const QFileInfo file(absolute);
    if (!file.exists())
        co_return;
    if (fromDateTime(file.lastModified()) < row.createdAt - kPreExistingSlack) {
        warn(QStringLiteral("Preserved pre-existing output while finalizing cancellation for download %1.")
                 .arg(row.id));
        co_return;
    }
    auto awaiting = FileUtils::deleteFile(absolute);
    if (!co_await std::move(awaiting))
        warn(QStringLiteral("Could not remove output produced after cancellation for download %1: the file "
                            "could not be deleted")
                 .arg(row.id));
}

} // namespace korvel
