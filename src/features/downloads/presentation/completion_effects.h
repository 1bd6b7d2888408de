#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/downloads/presentation/downloads_state.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class DownloadNotificationCoordinator;
class PreferenceStore;
class SortingRulesNotifier;

// What follows a completed download that stays outside the vault: the user's
// sorting rules move it before it is announced, and completions count toward
// the one-time rating prompt.
class CompletionEffects final : public QObject {
    Q_OBJECT

public:
    struct Deps {
        // No rules leave every file where it landed.
        std::shared_ptr<SortingRulesNotifier> sortingRules;
        std::shared_ptr<DownloadQueueStore> store;
        // No preferences count nothing toward the prompt.
        std::shared_ptr<PreferenceStore> preferences;
        // Required: the prompt offered once enough downloads completed.
        std::shared_ptr<RatingPrompt> ratingPrompt;
        RuntimeLog log;
    };

    // The coordinator outlives this object: both belong to the same notifier.
    CompletionEffects(Deps deps, DownloadNotificationCoordinator& notifications, QObject* parent = nullptr);

    // Sorts the row, then announces it when notifications are on.
    QCoro::Task<> complete(DownloadEntity row, bool notificationsOn);
    // The row as it stands after the sorting rules; unchanged when no rule
    // applies or the move could not be recorded and was undone.
    QCoro::Task<DownloadEntity> applySortingRules(DownloadEntity row);
    void countTowardRating();
    // Nothing more is announced or shown; a move already made is still recorded.
    void stop();

Q_SIGNALS:
    // A failure the user should read.
    void failed(const korvel::UserText& text);

private:
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    DownloadNotificationCoordinator& m_notifications;
    LifetimeScope m_running;
};

} // namespace korvel
