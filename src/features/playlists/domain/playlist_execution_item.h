#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// The states of one entry of an execution, stored by their wire names.
enum class PlaylistExecutionItemState {
    skeleton,
    enriching,
    extracting,
    queued,
    downloading,
    postProcessing,
    completed,
    failed,
    needsAttention,
    awaitingChoice,
    missed,
    skipped,
    cancelled
};
QString toWireName(PlaylistExecutionItemState state);
// Unknown names read as `failed`.
PlaylistExecutionItemState playlistExecutionItemStateFromWire(const QString& name);
bool isTerminal(PlaylistExecutionItemState state);
// The state an item takes from its download's status.
PlaylistExecutionItemState itemStateOf(DownloadStatus status);

// One entry of an execution.
struct PlaylistExecutionItem {
    QString executionId;
    QString videoId;
    QString canonicalUrl;
    qint64 position = 0;
    PlaylistExecutionItemState state = PlaylistExecutionItemState::skeleton;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> thumbnail;
    std::optional<QString> flatMetadataJson;
    std::optional<qint64> downloadId;
    QList<qint64> downloadIds;
    QString sourcePlatform = QStringLiteral("youtube");
    std::optional<QString> canonicalMediaId;
    std::optional<QString> rawUrl;
    std::optional<QString> requestedPresetJson;
    std::optional<QString> triggerKind;
    std::optional<QString> liveStatus;
    std::optional<Instant> scheduledStartAt;
    std::optional<QString> probeLeaseOwnerId;
    std::optional<QString> archiveFallbackState;
    std::optional<QString> runtimeOwnerId;
    std::optional<QString> runtimeAttemptId;

    bool operator==(const PlaylistExecutionItem&) const = default;

    bool isLiveWatch() const { return triggerKind == QStringLiteral("liveWatch"); }
};

// An entry as enumeration writes it.
struct PlaylistExecutionItemSeed {
    QString videoId;
    QString canonicalUrl;
    qint64 position = 0;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> thumbnail;
    std::optional<QString> flatMetadataJson;
    // Not downloadable: written as skipped.
    bool unavailable = false;
};

// Counts shown before an execution is cancelled.
struct PlaylistExecutionCancellationSummary {
    qint64 itemCount = 0;
    qint64 completedCount = 0;
    qint64 cancellableCount = 0;
    bool operator==(const PlaylistExecutionCancellationSummary&) const = default;
};

// The state of an entry from the states its downloads imply.
PlaylistExecutionItemState aggregateDownloadState(const QList<PlaylistExecutionItemState>& states);

} // namespace korvel
