/*
 * Decides what a mixed batch would start and how many items that is. Entries first go through
 * acceptanceForm, which may swap a source for its twin, and only then are tested and counted.
 */
#include "features/url_intake/domain/batch_draft.h"

namespace korvel {

std::optional<BatchDirectMediaEntry> BatchSourceEntry::directSelection() const
{
    if (!directTwin)
        return std::nullopt;
    if (!resolution)
        return directTwin;
    // An empty selection ends here too: once a source is resolved, picking nothing no longer falls
    // back to the twin.
    if (resolution->selection.size() != 1)
        return std::nullopt;
    const SourceSelectionKey& key = resolution->selection.first().key;
    // The one picked item must be the twin itself, by platform and media id; a twin without an id
    // never matches.
    if (key.platform == directTwin->platform && directTwin->canonicalMediaId &&
        key.canonicalMediaId == *directTwin->canonicalMediaId)
        return directTwin;
    return std::nullopt;
}

namespace BatchDraftRules {

QString entryId(const BatchDraftEntry& entry)
{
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

bool isStartable(const BatchDraftEntry& entry)
{
    if (const auto* media = std::get_if<BatchDirectMediaEntry>(&entry))
        return media->hasStableCanonicalMediaId();
    const auto& source = std::get<BatchSourceEntry>(entry);
    return source.resolution && !source.resolution->selection.isEmpty();
}

int selectedItemCount(const QList<BatchDraftEntry>& entries)
{
    int count = 0;
    for (const auto& entry : entries) {
        // The form is tested, not the entry: an unresolved source isn't startable, but its twin
        // can be. A media item with an id, a source with three picks and an unresolved source
        // without a twin give 1 + 3 + 0 = 4.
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
