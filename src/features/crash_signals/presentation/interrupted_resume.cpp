/*
 * Retries the listed downloads that are still marked failed, awaiting each before starting the
 * next.
 */
#include "features/crash_signals/presentation/interrupted_resume.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "features/downloads/presentation/downloads_notifier.h"

#include <QSet>

namespace korvel {

QCoro::Task<> resumeInterrupted(std::shared_ptr<CrashSignalsController> controller,
                                std::shared_ptr<DownloadsNotifier> downloads, QList<qint64> ids)
{
    // The statuses are read once, before the first wait. An id that is gone from the list or has
    // another status is skipped below.
    QSet<qint64> failing;
    for (const DownloadEntity& download : downloads->state().downloads) {
        if (download.status == DownloadStatus::failed)
            failing.insert(download.id);
    }
    controller->clearInterrupted();
    for (const qint64 id : ids) {
        if (!failing.contains(id))
            continue;
        // The try block sits inside the loop, so one failed retry is logged and the remaining ids
        // still get their turn.
        try {
            downloads->noteRetrySource(id, RetrySource::bulk);
            auto retrying = downloads->retryDownloadAccepted(id);
            co_await std::move(retrying);
        } catch (...) {
            appLogger().debug(QStringLiteral("Resume after an interrupted session failed: ")
                              + errorText(std::current_exception()));
        }
    }
}

} // namespace korvel
