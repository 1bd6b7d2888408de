#pragma once

#include "core/errors/coded_error.h"
#include "features/download_model/domain/entities/source_input_hint.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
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

// An item downloads once prepared, or waits until its live stream can be downloaded.
enum class SourceExecutionTriggerKind { immediate, liveWatch };
// Whether the execution downloads now or waits for a live stream.
enum class SourceExecutionRequestedAction { run, watchLive };
// Whether the download history shows the execution as one item or as a group.
enum class SourceExecutionHistoryProjection { item, group };

// Stored by value name.
inline QString toString(SourceExecutionTriggerKind kind)
{
    return kind == SourceExecutionTriggerKind::liveWatch ? QStringLiteral("liveWatch") : QStringLiteral("immediate");
}
inline QString wireValue(SourceExecutionRequestedAction action)
{
    return action == SourceExecutionRequestedAction::watchLive ? QStringLiteral("watch_live") : QStringLiteral("run");
}
inline QString toString(SourceExecutionHistoryProjection projection)
{
    return projection == SourceExecutionHistoryProjection::item ? QStringLiteral("item") : QStringLiteral("group");
}
// Only the exact text "item" reads as an item; anything else is a group.
inline SourceExecutionHistoryProjection sourceExecutionHistoryProjectionFromString(const QString& text)
{
    return text == QLatin1String("item") ? SourceExecutionHistoryProjection::item
                                         : SourceExecutionHistoryProjection::group;
}

struct SourceExecutionAcceptedItem {
    VideoPlatform platform = VideoPlatform::unknown;
    QString canonicalMediaId;
    QString url;
    // None stands for `url` wherever it is stored or compared.
    std::optional<QString> canonicalUrl;
    // 0-based, the item's index in the selection.
    int position = 0;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> thumbnail;
    // None: the execution's default preset applies.
    std::optional<QString> requestedPresetJson;
    SourceExecutionTriggerKind triggerKind = SourceExecutionTriggerKind::immediate;
    // Lower case; none when the source gave none.
    std::optional<QString> liveStatus;
    std::optional<QDateTime> scheduledStartAt;
    bool operator==(const SourceExecutionAcceptedItem&) const = default;
};

// One execution frozen before it is stored: who submitted it, its source,
// its items in order, its presets and where its files go. Texts are kept as
// given; only the checks trim them. The items are a value: changing the list
// they were copied from leaves the acceptance as it was.
struct SourceExecutionAcceptance {
    QString executionId;
    // The idempotency key: the same submission again yields the stored execution.
    QString submissionId;
    // Shared by the executions accepted together as one batch.
    std::optional<QString> batchSubmissionId;
    SourceKind sourceKind = SourceKind::unknown;
    VideoPlatform sourcePlatform = VideoPlatform::unknown;
    std::optional<QString> canonicalSourceId;
    QString sourceUrl;
    // None stands for `sourceUrl` wherever it is stored or compared.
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

    SourceExecutionHistoryProjection historyProjection() const
    {
        return items.size() == 1 ? SourceExecutionHistoryProjection::item : SourceExecutionHistoryProjection::group;
    }
};

struct SourceExecutionAcceptanceResult {
    QString executionId;
    // An identical acceptance under the same submission id was stored before.
    bool replayed = false;
    bool operator==(const SourceExecutionAcceptanceResult&) const = default;
};

// A selection that cannot become an acceptance, carrying its snake_case code.
class SourceExecutionAcceptanceDraftException final : public CodedError<std::runtime_error> {
public:
    explicit SourceExecutionAcceptanceDraftException(QString code)
        : CodedError(code, QStringLiteral("source_execution_acceptance_draft:") + code)
    {
    }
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
