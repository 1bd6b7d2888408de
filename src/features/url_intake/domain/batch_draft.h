#pragma once

#include "features/url_intake/domain/source_browse_submission.h"
#include "features/url_intake/domain/source_execution_acceptance.h"

#include <QHash>
#include <QList>
#include <exception>
#include <optional>
#include <variant>

namespace korvel {

// One media item of a mixed batch.
struct BatchDirectMediaEntry {
    QString id;
    QString rawUrl;
    VideoPlatform platform = VideoPlatform::unknown;
    std::optional<QString> canonicalMediaId;
    std::optional<QString> canonicalUrl;
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> thumbnail;
    std::optional<QString> liveStatus;
    std::optional<QDateTime> scheduledStartAt;
    std::optional<QString> availability;

    // Without one the item cannot be started.
    bool hasStableCanonicalMediaId() const { return canonicalMediaId && !canonicalMediaId->trimmed().isEmpty(); }
    bool operator==(const BatchDirectMediaEntry&) const = default;
};

// What the user picked in a source and how it is to be organised.
struct BatchSourceResolution {
    SourceBrowseResult browseResult;
    QList<SourceSelectedEntry> selection;
    QString defaultPresetJson;
    SourceExecutionOrganizationRequest organization;
    QList<std::pair<SourceSelectionKey, QString>> presetByItem;
    SourceInputScope scope = SourceInputScope::defaultScope;
    bool operator==(const BatchSourceResolution&) const = default;
};

// A many-item source of a mixed batch: a playlist, channel, search or profile.
struct BatchSourceEntry {
    QString id;
    SourceInputHint hint;
    std::optional<SourceBrowseResult> browseResult;
    std::optional<BatchSourceResolution> resolution;
    // The single item the source's URL points at (a watch URL inside a playlist).
    std::optional<BatchDirectMediaEntry> directTwin;
    // Prepared without a probe: the listing must be loaded before picking.
    bool needsSelection = false;

    // The twin, while nothing else was picked from the source.
    std::optional<BatchDirectMediaEntry> directSelection() const;
    bool operator==(const BatchSourceEntry&) const = default;
};

using BatchDraftEntry = std::variant<BatchDirectMediaEntry, BatchSourceEntry>;

enum class BatchDraftEntryStatus { pending, probing, directReady, requiresSelection, selected, failed, unsupported };

struct BatchDraftEntryState {
    BatchDraftEntryStatus status = BatchDraftEntryStatus::pending;
    // Set only with failed.
    std::exception_ptr error;
};

// What the mixed batch dialog shows of its draft.
struct BatchDraftSessionSnapshot {
    QList<BatchDraftEntry> entries;
    QHash<QString, BatchDraftEntryState> entryStates;
    int skippedInputCount = 0;
    bool isDirty = false;
    bool canAccept = false;
    int selectedItemCount = 0;
};

namespace BatchDraftRules {
QString entryId(const BatchDraftEntry& entry);
// A media entry's URL, a source entry's input as entered.
QString rawInput(const BatchDraftEntry& entry);
// Each source entry that collapses to its twin replaced by the twin.
BatchDraftEntry acceptanceForm(const BatchDraftEntry& entry);
bool isStartable(const BatchDraftEntry& entry);
int selectedItemCount(const QList<BatchDraftEntry>& entries);
} // namespace BatchDraftRules

} // namespace korvel
