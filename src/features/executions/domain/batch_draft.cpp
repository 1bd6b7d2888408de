/*
 * Keeps the batch entries in order and answers what accepting them would start. Edits work on the
 * entries as stored, while the counts and readiness checks look at their acceptance form, in which
 * a source standing for its one direct item becomes that item. The forms are computed anew on each
 * call, so a changed selection shows in the next answer. Edits check first and touch the list
 * last, so a refused one leaves the draft as it was.
 */
#include "features/executions/domain/batch_draft.h"

#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {

[[noreturn]] void throwBlankDraftField(const char* name)
{
    throw std::invalid_argument(std::string("Invalid argument (") + name + "): must not be blank");
}

[[noreturn]] void throwDraftState(const char* code, const QString& id)
{
    throw std::logic_error(std::string(code) + ":" + id.toStdString());
}

// A missing canonical media id is not refused: such an entry may sit in the draft, where it counts
// as skipped and unresolved.
void checkDraftEntry(const BatchDraftEntry& entry)
{
    if (BatchDraftRules::entryId(entry).trimmed().isEmpty())
        throwBlankDraftField("id");
    if (const auto* media = std::get_if<BatchDirectMediaEntry>(&entry)) {
        if (media->rawUrl.trimmed().isEmpty())
            throwBlankDraftField("rawUrl");
    } else if (std::get<BatchSourceEntry>(entry).hint.rawInput.trimmed().isEmpty()) {
        throwBlankDraftField("rawInput");
    }
}

} // namespace

BatchSourceResolution BatchSourceResolution::copyWith(SourceExecutionOrganizationRequest newOrganization) const
{
    BatchSourceResolution copy = *this;
    copy.organization = std::move(newOrganization);
    return copy;
}

// The first match wins if a key is listed twice. The default preset is not applied here; on
// nullopt the caller picks the fallback.
std::optional<QString> BatchSourceResolution::presetFor(const SourceSelectionKey& key) const
{
    for (const auto& [itemKey, json] : presetByItem) {
        if (itemKey == key)
            return json;
    }
    return std::nullopt;
}

// The twin is carried over so that directSelection can still recognise a choice of just that item.
// The entry itself is not changed.
BatchSourceEntry BatchSourceEntry::resolve(BatchSourceResolution chosen) const
{
    BatchSourceEntry resolved;
    resolved.id = id;
    resolved.hint = hint;
    resolved.directTwin = directTwin;
    // Must be copied before the next line moves chosen away.
    resolved.browseResult = chosen.browseResult;
    resolved.resolution = std::move(chosen);
    resolved.needsSelection = false;
    return resolved;
}

// Goes through add, so blank fields and repeated ids throw here as well.
BatchDraft BatchDraft::seed(const QList<BatchDraftEntry>& entries)
{
    BatchDraft draft;
    for (const auto& entry : entries)
        draft.add(entry, false);
    return draft;
}

qsizetype BatchDraft::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (BatchDraftRules::entryId(m_entries.at(i)) == id)
            return i;
    }
    return -1;
}

// Null for an unknown id. The pointer leads into the draft's own list, so don't hold it across an
// edit.
const BatchDraftEntry* BatchDraft::find(const QString& id) const
{
    const qsizetype index = indexOf(id);
    return index < 0 ? nullptr : &m_entries.at(index);
}

QList<BatchDraftEntry> BatchDraft::acceptanceEntries() const
{
    QList<BatchDraftEntry> forms;
    forms.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        forms.append(BatchDraftRules::acceptanceForm(entry));
    return forms;
}

int BatchDraft::selectedItemCount() const { return BatchDraftRules::selectedItemCount(m_entries); }

// All usable media share one execution and each startable source has its own: three media with
// ids, two sources with picks and one unresolved source give 2 + 1 = 3.
int BatchDraft::projectedExecutionCount() const
{
    int sources = 0;
    bool manualBatch = false;
    for (const auto& entry : acceptanceEntries()) {
        if (const auto* media = std::get_if<BatchDirectMediaEntry>(&entry))
            manualBatch |= media->hasStableCanonicalMediaId();
        else if (BatchDraftRules::isStartable(entry))
            ++sources;
    }
    return sources + (manualBatch ? 1 : 0);
}

int BatchDraft::skippedEntryCount() const
{
    const QList<BatchDraftEntry> forms = acceptanceEntries();
    return static_cast<int>(std::count_if(forms.cbegin(), forms.cend(),
                                          [](const BatchDraftEntry& e) { return !BatchDraftRules::isStartable(e); }));
}

// Works on the forms, so a twin without an id that stands for its source counts as unresolved
// media too.
bool BatchDraft::hasUnresolvedDirectMedia() const
{
    const QList<BatchDraftEntry> forms = acceptanceEntries();
    return std::any_of(forms.cbegin(), forms.cend(), [](const BatchDraftEntry& e) {
        const auto* media = std::get_if<BatchDirectMediaEntry>(&e);
        return media && !media->hasStableCanonicalMediaId();
    });
}

void BatchDraft::add(BatchDraftEntry entry, bool markDirty)
{
    checkDraftEntry(entry);
    const QString id = BatchDraftRules::entryId(entry);
    if (indexOf(id) >= 0)
        throwDraftState("duplicate_batch_draft_entry", id);
    m_entries.append(std::move(entry));
    // Or-ed in, so an unmarked add never clears an earlier change.
    m_dirty |= markDirty;
}

// The entry keeps its place in the order, and its id must stay the same so that lookups by id
// still reach it. The draft becomes dirty even if the new entry equals the old one.
void BatchDraft::replace(const QString& id, BatchDraftEntry entry)
{
    checkDraftEntry(entry);
    const qsizetype index = indexOf(id);
    if (index < 0)
        throwDraftState("batch_draft_entry_not_found", id);
    if (BatchDraftRules::entryId(entry) != id)
        throwDraftState("batch_draft_entry_id_mismatch", id);
    m_entries[index] = std::move(entry);
    m_dirty = true;
}

// Throws for the id of a media entry as well as for an unknown one.
void BatchDraft::resolveSource(const QString& id, BatchSourceResolution resolution)
{
    const qsizetype index = indexOf(id);
    const auto* source = index < 0 ? nullptr : std::get_if<BatchSourceEntry>(&m_entries.at(index));
    if (!source)
        throwDraftState("batch_source_entry_not_found", id);
    // The right side is evaluated first, so the new entry is complete before the one that source
    // points at is overwritten.
    m_entries[index] = source->resolve(std::move(resolution));
    m_dirty = true;
}

bool BatchDraft::remove(const QString& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    m_entries.removeAt(index);
    m_dirty = true;
    return true;
}

BatchDraftRoutingException::BatchDraftRoutingException(QString code, int sourceIndexOffset)
    : CodedError(code, QStringLiteral("BatchDraftRoutingException(") + code + QStringLiteral(", ") +
                           QString::number(sourceIndexOffset) + u')'),
      m_sourceIndexOffset(sourceIndexOffset)
{
}

// Without a resolution the twin stands for the source, even if it has no canonical id. With one,
// the selection must be exactly the twin: picking the twin and another item gives nullopt, and the
// source then becomes an execution of its own.
std::optional<BatchDirectMediaEntry> BatchSourceEntry::directSelection() const
{
    if (!directTwin)
        return std::nullopt;
    if (!resolution)
        return directTwin;
    if (resolution->selection.size() != 1)
        return std::nullopt;
    const SourceSelectionKey& key = resolution->selection.first().key;
    // A twin without an id cannot match a pick, so any resolution ends its role.
    if (key.platform == directTwin->platform && directTwin->canonicalMediaId &&
        key.canonicalMediaId == *directTwin->canonicalMediaId)
        return directTwin;
    return std::nullopt;
}

namespace BatchDraftRules {

QString entryId(const BatchDraftEntry& entry)
{
    // Each alternative of the variant must have an id member for this to compile.
    return std::visit([](const auto& e) { return e.id; }, entry);
}

QString rawInput(const BatchDraftEntry& entry)
{
    if (const auto* media = std::get_if<BatchDirectMediaEntry>(&entry))
        return media->rawUrl;
    return std::get<BatchSourceEntry>(entry).hint.rawInput;
}

BatchDraftEntry acceptanceForm(const BatchDraftEntry& entry)
{
    if (const auto* source = std::get_if<BatchSourceEntry>(&entry)) {
        if (auto twin = source->directSelection())
            return *twin;
    }
    return entry;
}

// Judges the entry as given. An unresolved source is not startable here even when its twin is, so
// callers convert to acceptance form first.
bool isStartable(const BatchDraftEntry& entry)
{
    if (const auto* media = std::get_if<BatchDirectMediaEntry>(&entry))
        return media->hasStableCanonicalMediaId();
    const auto& source = std::get<BatchSourceEntry>(entry);
    return source.resolution && !source.resolution->selection.isEmpty();
}

// Converts each entry itself, so stored entries and acceptance forms give the same count. A
// collapsed source with a usable twin, a source with four picks and an unresolved source without a
// twin give 1 + 4 + 0 = 5.
int selectedItemCount(const QList<BatchDraftEntry>& entries)
{
    int count = 0;
    for (const auto& entry : entries) {
        const BatchDraftEntry form = acceptanceForm(entry);
        if (!isStartable(form))
            continue;
        if (const auto* source = std::get_if<BatchSourceEntry>(&form))
            count += static_cast<int>(source->resolution->selection.size());
        else
            ++count;
    }
    return count;
}

} // namespace BatchDraftRules
} // namespace korvel
