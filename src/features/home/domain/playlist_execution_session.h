#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <optional>

namespace korvel {

// The states of a durable execution, stored by their wire names.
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
QString toWireName(PlaylistExecutionState state);
// Unknown names read as `failed`, so a damaged row still shows as a row to act on.
PlaylistExecutionState playlistExecutionStateFromWire(const QString& name);
bool isTerminal(PlaylistExecutionState state);

enum class PlaylistExecutionControlIntent { run, pause, cancel };
QString toWireName(PlaylistExecutionControlIntent intent);
PlaylistExecutionControlIntent playlistExecutionControlIntentFromWire(const QString& name);

// One durable execution as the history and the manager read it.
struct PlaylistExecutionSession {
    QString id;
    QString sourceKind;
    std::optional<QString> sourcePlaylistId;
    QString sourceUrl;
    std::optional<QString> canonicalSourceUrl;
    QString title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    PlaylistExecutionState state = PlaylistExecutionState::enumerating;
    PlaylistExecutionControlIntent controlIntent = PlaylistExecutionControlIntent::run;
    QString sourcePlatform;
    std::optional<QString> errorSummary;
    QString historyProjection = QStringLiteral("group");
    std::optional<QString> resolvedCollectionPath;
    std::optional<qint64> resolvedTotal;
    std::optional<qint64> reportedTotal;
    Instant createdAt{};

    bool operator==(const PlaylistExecutionSession&) const = default;

    bool projectsAsHistoryItem() const { return historyProjection == QStringLiteral("item"); }
    bool projectsAsHistoryGroup() const { return !projectsAsHistoryItem(); }
    // The playlist id the execution gives its downloads; the history SQL
    // builds the same text from the row.
    QString downloadGroupId() const;
};

// Counters of an execution's visible items, read with a history page.
struct PlaylistExecutionHistorySummary {
    qint64 itemCount = 0;
    qint64 completedCount = 0;
    qint64 failedCount = 0;
    qint64 cancelledCount = 0;
    qint64 activeCount = 0;
    qint64 waitingLiveCount = 0;
    qint64 checkingLiveCount = 0;
    qint64 recoveringCount = 0;
    qint64 missedCount = 0;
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
