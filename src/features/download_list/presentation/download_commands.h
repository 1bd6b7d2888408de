#pragma once

#include "features/download_list/presentation/download_command_target.h"
#include "features/download_list/presentation/download_desktop_links.h"
#include "features/download_list/presentation/download_feedback.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The state commands on downloads that the list, its cards and other views
// share. Each reads the notifier at call time, awaits it and reports the
// outcome as a toast only while the calling view is still there; a failure
// text is the notifier's error when it set one, else the command's own key.
// A command takes what it needs before its first await and never reads the
// commands object after it: its caller may drop the object while it runs.
class DownloadCommands final {
public:
    struct Deps {
        std::shared_ptr<DownloadCommandTarget> target;
        DownloadFeedback feedback;
        std::shared_ptr<DownloadDesktopLinks> links;
    };
    using View = QPointer<QObject>;

    // A missing target or links throws std::invalid_argument naming it.
    explicit DownloadCommands(Deps deps);

    QCoro::Task<> pause(View view, qint64 id);
    QCoro::Task<> resume(View view, qint64 id);
    QCoro::Task<> restartStalled(View view, qint64 id);
    QCoro::Task<bool> retry(View view, qint64 id, std::optional<RetrySource> source = std::nullopt,
                            std::optional<QString> adviceId = std::nullopt, bool missingFile = false);
    QCoro::Task<> startNow(View view, qint64 id);
    QCoro::Task<> stopAndSave(View view, qint64 id);
    QCoro::Task<> cancel(View view, qint64 id);
    QCoro::Task<> pauseAll(View view);
    QCoro::Task<> resumeAll(View view);
    QCoro::Task<> retryMany(View view, QList<qint64> ids);
    QCoro::Task<> recoverMissingFile(View view, DownloadEntity download);
    // A web page in the user's browser: only an http or https address with
    // a host is opened; anything else says the source is unavailable.
    QCoro::Task<> openWebAddress(View view, QString address);
    // The download's page in the user's browser.
    QCoro::Task<> openInBrowser(View view, DownloadEntity download, bool fileMissing);
    QCoro::Task<> setPriority(View view, qint64 id, DownloadPriority priority);
    // A failed save offers `retry` beside its message when one is given.
    QCoro::Task<> saveNote(View view, qint64 id, QString note, AppSnackBar::Action retry = {});
    // A refused schedule says why; a stored one says nothing.
    QCoro::Task<> schedule(View view, qint64 id, Instant start, RecurrenceRule rule);
    void copyUrl(const View& view, const DownloadEntity& download) const;
    // Puts a link on the clipboard and says whether that worked.
    void copyLink(const View& view, const QString& url) const;
    void copyFilePath(const View& view, const DownloadEntity& download) const;

    const DownloadFeedback& feedback() const { return m_deps.feedback; }
    std::shared_ptr<DownloadCommandTarget> target() const { return m_deps.target; }

private:
    QCoro::Task<> controlAll(View view, bool pause);

    Deps m_deps;
};

} // namespace korvel
