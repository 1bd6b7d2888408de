#pragma once

#include "features/url_intake/domain/source_input_hint.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

// Where an execution's files go and which library folder and player
// playlist it wants; a blank name wants none.
struct SourceExecutionOrganizationRequest {
    std::optional<QString> destinationPath;
    std::optional<QString> requestedCollectionName;
    std::optional<QString> requestedPlayerPlaylistName;

    bool wantsLibraryFolder() const { return requestedCollectionName && !requestedCollectionName->trimmed().isEmpty(); }
    bool wantsPlayerPlaylist() const
    {
        return requestedPlayerPlaylistName && !requestedPlayerPlaylistName->trimmed().isEmpty();
    }
    bool operator==(const SourceExecutionOrganizationRequest&) const = default;
};

enum class SourceExecutionTriggerKind { immediate, liveWatch };
enum class SourceExecutionRequestedAction { run, watchLive };

struct SourceExecutionAcceptedItem {
    VideoPlatform platform = VideoPlatform::unknown;
    QString canonicalMediaId;
    QString url;
    std::optional<QString> canonicalUrl;
    int position = 0;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> thumbnail;
    std::optional<QString> requestedPresetJson;
    SourceExecutionTriggerKind triggerKind = SourceExecutionTriggerKind::immediate;
    std::optional<QString> liveStatus;
    std::optional<QDateTime> scheduledStartAt;
    bool operator==(const SourceExecutionAcceptedItem&) const = default;
};

// One execution frozen before it is stored: who submitted it, its source,
// its items in order, its presets and where its files go.
struct SourceExecutionAcceptance {
    QString executionId;
    QString submissionId;
    std::optional<QString> batchSubmissionId;
    SourceKind sourceKind = SourceKind::unknown;
    VideoPlatform sourcePlatform = VideoPlatform::unknown;
    std::optional<QString> canonicalSourceId;
    QString sourceUrl;
    std::optional<QString> canonicalSourceUrl;
    QString title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    std::optional<int> reportedTotal;
    QString defaultPresetJson;
    SourceExecutionOrganizationRequest organization;
    SourceExecutionRequestedAction requestedAction = SourceExecutionRequestedAction::run;
    QList<SourceExecutionAcceptedItem> items;
    bool operator==(const SourceExecutionAcceptance&) const = default;
};

struct SourceExecutionAcceptanceResult {
    QString executionId;
    // An identical acceptance under the same submission id was stored before.
    bool replayed = false;
    bool operator==(const SourceExecutionAcceptanceResult&) const = default;
};

// The ids of one execution planned for a mixed batch.
struct BatchExecutionIdentity {
    QString executionId;
    QString submissionId;
    bool operator==(const BatchExecutionIdentity&) const = default;
};

// The executions of one mixed batch, stored together or not at all.
struct BatchAcceptancePlan {
    QList<SourceExecutionAcceptance> acceptances;
    // Per draft entry id, in candidate order.
    QList<std::pair<QString, int>> acceptedItemCountByEntry;

    bool canCommit() const { return !acceptances.isEmpty(); }
    int acceptedItemCount() const
    {
        int total = 0;
        for (const auto& [entry, count] : acceptedItemCountByEntry)
            total += count;
        return total;
    }
};

} // namespace korvel
