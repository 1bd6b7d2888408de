// The restart of a stalled download: stopped with its workspace kept and left
// paused, so the notifier's resume continues from what it already fetched.
#include "core/platform/timer_source.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "core/errors/result.h"

namespace korvel {

namespace {
using namespace std::chrono_literals;
constexpr auto kOwnershipPoll = 100ms;
// Together with the interval this bounds the wait for ownership: 100 polls of 100 ms is about ten
// seconds, plus the time the checks take.
constexpr int kOwnershipPolls = 100;

bool stalledRowIsYouTube(const DownloadEntity& row) {
    // Either address is enough: a row whose url points at another host still counts when its
    // sourceUrl contains youtube.com. The platform detector below sees row.url alone.
    for (const QString& url : {row.url, row.sourceUrl}) {
        if (url.contains(QLatin1String("youtube.com"), Qt::CaseInsensitive) ||
            url.contains(QLatin1String("youtu.be"), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return PlatformDetector::detectPlatform(row.url) == VideoPlatform::youtube;
}
} // namespace

QCoro::Task<bool> DownloadControlOperations::canRestartStalledDownload(qint64 id) {
    auto self = shared_from_this();
    try {
        const auto read = co_await m_deps.repository->getDownloadById(id);
        if (read.isFailure()) {
            co_return false;
        }
        const DownloadEntity row = read.dataOrThrow();
        // Ownership is tested last because it is the one condition here that suspends; a row in
        // another status or with a one-shot POST is refused without asking.
        if (row.status != DownloadStatus::downloading || isOneShotPostMethod(row.downloadMethod) ||
            co_await isDaemonOwned(id)) {
            co_return false;
        }
        if (row.downloadMethod == DownloadMethod::galleryDl) {
            co_return m_deps.gallery && m_deps.gallery->hasReadablePlan(row);
        }
        if (row.downloadMethod != DownloadMethod::ytdlp || !m_deps.ytdlp->canStopForRestart(id) ||
            row.canStopAndSaveLiveRecording()) {
            co_return false;
        }
        co_return co_await m_deps.ytdlp->stopKeepsProgress(row.tempDirPath, stalledRowIsYouTube(row));
    } catch (...) {
        // An exception during the checks counts as "cannot restart", so a caller gets a plain
        // false and the download keeps running.
        co_return false;
    }
}

QCoro::Task<Result<Unit>> DownloadControlOperations::stopStalledDownloadForRestart(qint64 id) {
    auto self = shared_from_this();
    std::function<QCoro::Task<>()> action = [self, id]() { return self->stopStalledAdmitted(id); };
    auto run = runCatching<void>(std::move(action));
    co_return co_await std::move(run);
}

QCoro::Task<> DownloadControlOperations::stopStalledAdmitted(qint64 id) {
    auto self = shared_from_this();
    // The check runs again inside the stop itself, so a caller that skipped it, or asked a while
    // ago, still cannot stop a download that would lose its progress.
    const bool restartable = co_await canRestartStalledDownload(id);
    if (!restartable) {
        throw AppException::download(
            QStringLiteral("This download cannot be restarted without losing what it already downloaded."));
    }
    const auto read = co_await m_deps.repository->getDownloadById(id);
    const DownloadEntity row = read.dataOrThrow();
    if (row.downloadMethod == DownloadMethod::galleryDl) {
        // For a gallery row, pausing is the whole stop: it returns here and takes neither the
        // ownership wait nor the pause commit below.
        co_await m_deps.gallery->pause(id);
        co_return;
    }
    const bool stopped = co_await m_deps.ytdlp->stopForRestartByDownloadId(id);
    if (!stopped) {
        throw AppException::download(QStringLiteral("The active yt-dlp process could not be found."));
    }
    // The stop request can return while the work is still owned, so the pause is written after
    // ownership ends or the polls run out. If ownership is released during the third delay, the
    // loop ends after about 300 ms.
    for (int poll = 0; poll < kOwnershipPolls && m_deps.ytdlp->ownsDownloadWork(id); ++poll) {
        co_await m_deps.timers->delay(kOwnershipPoll);
    }
    co_await m_deps.repository->commitPauseUnlessCompleted(id);
}

} // namespace korvel
