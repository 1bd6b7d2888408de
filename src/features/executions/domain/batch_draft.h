#pragma once

#include "core/errors/coded_error.h"
#include "features/source_browse/domain/source_browse_submission.h"
#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QHash>
#include <QList>
#include <exception>
#include <optional>
#include <string>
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

    BatchSourceResolution copyWith(SourceExecutionOrganizationRequest newOrganization) const;
    // The item's own preset, when the user gave it one.
    std::optional<QString> presetFor(const SourceSelectionKey& key) const;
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
    // The same source with this choice; its listing is then loaded.
    BatchSourceEntry resolve(BatchSourceResolution chosen) const;
    bool operator==(const BatchSourceEntry&) const = default;
};

using BatchDraftEntry = std::variant<BatchDirectMediaEntry, BatchSourceEntry>;

// The entries of one mixed batch in the order they were entered. Misuse
// (blank fields, unknown or repeated ids) throws: it is a programming
// error, never a user's.
class BatchDraft final {
public:
    // A draft of these entries that counts as unchanged.
    static BatchDraft seed(const QList<BatchDraftEntry>& entries);

    const QList<BatchDraftEntry>& entries() const { return m_entries; }
    bool dirty() const { return m_dirty; }
    const BatchDraftEntry* find(const QString& id) const;
    // Each source that collapses to its one direct item replaced by that item.
    QList<BatchDraftEntry> acceptanceEntries() const;
    int selectedItemCount() const;
    bool canAccept() const { return selectedItemCount() > 0; }
    int projectedExecutionCount() const;
    int skippedEntryCount() const;
    bool hasUnresolvedDirectMedia() const;

    void add(BatchDraftEntry entry, bool markDirty = true);
    void replace(const QString& id, BatchDraftEntry entry);
    void resolveSource(const QString& id, BatchSourceResolution resolution);
    bool remove(const QString& id);

private:
    qsizetype indexOf(const QString& id) const;

    QList<BatchDraftEntry> m_entries;
    bool m_dirty = false;
};

// Lines that cannot become a draft; the index counts every line ever given
// to the session, from 0.
class BatchDraftRoutingException final : public CodedError<> {
public:
    BatchDraftRoutingException(QString code, int sourceIndexOffset);
    int sourceIndexOffset() const { return m_sourceIndexOffset; }
    QString toString() const { return QString::fromUtf8(what()); }

private:
    int m_sourceIndexOffset;
};

struct BatchDraftRoutingResult {
    BatchDraft draft;
    int skippedDuplicateCount = 0;
};

enum class BatchDraftProbeApplyState { directResolved, sourceProbed, stale, failed, unsupported };

struct BatchDraftProbeApplyResult {
    BatchDraftProbeApplyState state = BatchDraftProbeApplyState::stale;
    // The probe's error, with failed only.
    std::exception_ptr error;
};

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
