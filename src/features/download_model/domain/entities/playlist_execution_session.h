#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <QStringList>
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

// Whether an execution takes the picked videos only or the whole source.
enum class PlaylistExecutionSelectionMode { explicitSelection, entirePlaylist };
QString toWireName(PlaylistExecutionSelectionMode mode);
PlaylistExecutionSelectionMode playlistExecutionSelectionModeFromWire(const QString& name);

// What a retry of an execution goes back to.
enum class PlaylistExecutionRetryTarget { organization, cancelledItems, failedItems };

// The partial failure of a pause, resume or cancel that some of the
// execution's downloads refused, kept as JSON in the error summary.
struct PlaylistExecutionControlFailure {
    qint64 succeeded = 0;
    qint64 failed = 1;
    // The summary that stood before the first failure, restored when it clears.
    std::optional<QString> previousErrorSummary;
    bool operator==(const PlaylistExecutionControlFailure&) const = default;

    QString toStoredSummary() const;
    // None for anything but a well-formed failure, invalid JSON included.
    static std::optional<PlaylistExecutionControlFailure> fromStoredSummary(const std::optional<QString>& text);
};

// One durable execution.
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
    PlaylistExecutionSelectionMode selectionMode = PlaylistExecutionSelectionMode::explicitSelection;
    QStringList selectedVideoIds;
    QStringList excludedVideoIds;
    QString defaultPresetJson;
    std::optional<QString> presetByVideoIdJson;
    bool createFolder = false;
    bool createPlayerPlaylist = false;
    std::optional<QString> resolvedCollectionId;
    std::optional<QString> resolvedPlayerPlaylistId;
    std::optional<QString> destinationPath;
    std::optional<QString> requestedCollectionName;
    std::optional<QString> requestedPlayerPlaylistName;
    QString organizationState = QStringLiteral("pending");
    Instant createdAt{};
    Instant updatedAt{};

    bool operator==(const PlaylistExecutionSession&) const = default;

    bool isHeroSingleRequest() const;
    // None once the execution has ended.
    std::optional<PlaylistExecutionControlFailure> controlFailure() const;
    // `hasRetryableItems`: the execution has failed or missed items.
    bool shouldOfferRetry(bool hasRetryableItems) const;
    PlaylistExecutionRetryTarget retryTarget() const;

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
