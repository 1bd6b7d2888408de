#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <optional>

namespace korvel {

// The durable playlist and source executions as the downloads list reads
// them. The execution store fills them; until it exists the lists are empty.
enum class PlaylistExecutionState {
    enumerating,
    preparing,
    queueing,
    active,
    completed,
    completedWithErrors,
    needsAttention,
    awaitingChoice,
    cancelled,
    failed
};

enum class PlaylistExecutionControlIntent { run, pause, cancel };

namespace PlaylistExecutionStateX {
bool isTerminal(PlaylistExecutionState state);
// The value's name, except the two states stored with underscores.
QString sortName(PlaylistExecutionState state);
} // namespace PlaylistExecutionStateX

struct PlaylistExecutionSession {
    QString id;
    QString title;
    std::optional<QString> uploader;
    std::optional<QString> thumbnail;
    QString sourceUrl;
    std::optional<QString> canonicalSourceUrl;
    QString sourcePlatform;
    QString sourceKind;
    QString sourcePlaylistId;
    std::optional<int> reportedTotal;
    std::optional<int> resolvedTotal;
    PlaylistExecutionState state = PlaylistExecutionState::enumerating;
    PlaylistExecutionControlIntent controlIntent = PlaylistExecutionControlIntent::run;
    QString resolvedCollectionPath;
    QString historyProjection;
    Instant createdAt{};

    bool operator==(const PlaylistExecutionSession&) const = default;

    // The playlist id its downloads carry.
    QString downloadGroupId() const;
    bool projectsAsHistoryGroup() const { return historyProjection != QStringLiteral("item"); }
    bool isTerminal() const { return PlaylistExecutionStateX::isTerminal(state); }
};

struct PlaylistExecutionHistorySummary {
    int itemCount = 0;
    int completedCount = 0;
    int failedCount = 0;
    int cancelledCount = 0;
    int activeCount = 0;
    int waitingForLiveCount = 0;
    int checkingLiveCount = 0;
    int recoveringCount = 0;
    int missedCount = 0;
    std::optional<QString> firstTitle;
    std::optional<QString> firstAuthor;
    std::optional<QString> firstThumbnail;
    std::optional<QString> firstUrl;
    std::optional<QString> firstPlatform;
    std::optional<QString> firstFailureMessage;
    std::optional<Instant> nextStartAt;

    bool operator==(const PlaylistExecutionHistorySummary&) const = default;
};

} // namespace korvel
