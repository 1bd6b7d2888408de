#pragma once

#include "features/download_list/presentation/download_feedback.h"

#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <optional>
#include <memory>

namespace korvel {

class AppFilePicker;
class BatchSelectionNotifier;
class DownloadDeletionService;
class DownloadsNotifier;
struct DownloadBatchOutcome;
struct UserPlaylistAddition;

// The questions of the batch bar's actions.
class BatchBarQuestions {
public:
    virtual ~BatchBarQuestions() = default;
    // The rename pattern the user gives, or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askPattern(QPointer<QObject> view) = 0;
    // The playlist the downloads went into, or none when the user dismissed the question.
    virtual QCoro::Task<std::optional<UserPlaylistAddition>> addToPlaylist(QPointer<QObject> view,
                                                                           QList<qint64> ids) = 0;
};

// The batch bar's actions on the selected downloads: each runs through the
// downloads state, takes the accepted ids out of the selection and tells
// what was refused.
class HomeBatchActions final : public QObject {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<BatchSelectionNotifier> selection;
        std::shared_ptr<DownloadDeletionService> deletion;
        DownloadFeedback feedback;
        std::shared_ptr<BatchBarQuestions> questions;
        // Where the moved files go.
        std::shared_ptr<AppFilePicker> files;
    };

    // Throws std::invalid_argument without the questions, the downloads or the selection.
    explicit HomeBatchActions(Deps deps, QObject* parent = nullptr);

    // "pause", "resume", "retry", "rename", "move", "addToPlaylist" or "delete" with the ids the bar
    // lists for it; `view` is the screen that asked.
    void run(const QString& action, const QList<qint64>& ids, QObject* view);

    QCoro::Task<> pauseOrResume(QPointer<QObject> view, QList<qint64> ids, bool resume);
    QCoro::Task<> retry(QPointer<QObject> view, QList<qint64> ids);
    QCoro::Task<> move(QPointer<QObject> view, QList<qint64> ids);
    QCoro::Task<> rename(QPointer<QObject> view, QList<qint64> ids);
    QCoro::Task<> remove(QPointer<QObject> view, QList<qint64> ids);
    QCoro::Task<> addToPlaylist(QPointer<QObject> view, QList<qint64> ids);

private:
    void deselect(const QSet<qint64>& ids);
    // Move and rename: every file id leaves the selection only when no file failed.
    void reportFileOutcome(const QPointer<QObject>& view, const QList<qint64>& ids, const DownloadBatchOutcome& outcome,
                           const QString& successKey);

    Deps m_deps;
};

} // namespace korvel
