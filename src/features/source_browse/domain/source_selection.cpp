/*
 * Turns listed entries into selected ones and removes repeats, with platform and media id together
 * as the identity.
 */
#include "features/source_browse/domain/source_selection.h"

#include "features/source_browse/domain/source_browse_entry.h"

#include <QSet>

namespace korvel {

// Must cover no field that operator== ignores, or equal keys could hash apart and QSet would miss
// duplicates.
size_t qHash(const SourceSelectionKey& key, size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(key.platform), key.canonicalMediaId);
}

SourceSelectedEntry SourceSelectedEntry::fromEntry(const SourceBrowseEntry& entry, SourceInputScope scope) {
    SourceSelectedEntry selected;
    selected.key = {entry.platform, entry.canonicalId};
    selected.url = entry.url;
    selected.canonicalUrl = entry.canonicalUrl;
    selected.title = entry.title;
    selected.thumbnail = entry.thumbnail;
    // A publisher with an empty name still gives a present, empty text.
    selected.publisherName = entry.publisher ? std::optional<QString>(entry.publisher->name) : std::nullopt;
    selected.position = entry.position;
    selected.liveStatus = entry.liveStatus;
    selected.releaseTimestamp = entry.releaseTimestamp;
    selected.rawAvailability = entry.rawAvailability;
    selected.stableIdentity = true;
    selected.scope = scope;
    return selected;
}

QList<SourceSelectedEntry> dedupedSourceSelection(const QList<SourceSelectedEntry>& entries) {
    QList<SourceSelectedEntry> kept;
    QSet<SourceSelectionKey> seen;
    for (const SourceSelectedEntry& entry : entries) {
        // Scope is not part of the key: the same video picked in two tabs is kept once, with the
        // first tab's scope. Keys A, B, A leave A, B.
        if (seen.contains(entry.key))
            continue;
        seen.insert(entry.key);
        kept.append(entry);
    }
    return kept;
}

} // namespace korvel
