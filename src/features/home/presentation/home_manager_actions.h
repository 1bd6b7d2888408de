#pragma once

#include "features/command_bar/presentation/confirm_choice_dialogs.h"
#include "features/download_list/presentation/download_feedback.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/home/presentation/home_manager_values.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class DownloadCommands;
class DownloadDeletionService;
class DownloadsNotifier;

// The manager toolbar's actions over every download: pause all and resume
// all while some download can take them, and the batch actions menu that
// clears the completed or failed downloads (after asking whether their files
// go too) or forgets the downloads whose files are gone. What the toolbar
// shows is recomputed only when one of its facts changes.
class HomeManagerActions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the home screen")
    Q_PROPERTY(bool showPauseAll READ showPauseAll NOTIFY changed)
    Q_PROPERTY(bool showResumeAll READ showResumeAll NOTIFY changed)
    // The batch actions menu, in menu order.
    Q_PROPERTY(QList<korvel::HomeMenuEntry> batchEntries READ batchEntries NOTIFY changed)

public:
    using ClearQuestion = std::function<QCoro::Task<std::optional<bool>>(QPointer<QObject>, ClearDownloadsKind, int)>;

    struct Deps {
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<DownloadCommands> commands;
        std::shared_ptr<DownloadDeletionService> deletion;
        DownloadFeedback feedback;
        // Asks whether the counted rows go with their files (true), alone
        // (false) or not at all (none).
        ClearQuestion askClear = &showClearDownloadsDialog;
    };

    // What the toolbar shows follows from these alone.
    struct Facts {
        bool anyDownloading = false;
        bool anyPaused = false;
        bool anyCompleted = false;
        // Failed downloads other than those waiting for a slot.
        bool anyClearableFailed = false;
        bool anyFileMissing = false;
        bool operator==(const Facts&) const = default;

        static Facts of(const DownloadsState& state);
    };

    explicit HomeManagerActions(Deps deps, QObject* parent = nullptr);

    bool showPauseAll() const { return m_facts.anyDownloading; }
    bool showResumeAll() const { return m_facts.anyPaused; }
    QList<HomeMenuEntry> batchEntries() const;

    // "pauseAll", "resumeAll", "clearCompleted", "clearFailed" or
    // "cleanMissing", asked from `view`.
    Q_INVOKABLE void run(const QString& action, QObject* view);

    QCoro::Task<> showClearFailedDialog(QPointer<QObject> view);
    QCoro::Task<> showClearCompletedDialog(QPointer<QObject> view);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    QCoro::Task<> clear(QPointer<QObject> view, ClearDownloadsKind kind);

    Deps m_deps;
    Facts m_facts;
    // What the facts of the rows were last read from: the same list, with
    // the same downloads waiting for a slot, gives the same facts.
    DownloadRecords m_readList;
    QSet<qint64> m_readWaiting;
};

} // namespace korvel
