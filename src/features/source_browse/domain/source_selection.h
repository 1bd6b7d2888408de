#pragma once

#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/source_input_hint.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

struct SourceBrowseEntry;

// Identity of a selected entry; every map or set of selections is keyed by
// it. A provisional key, where no media id is known yet, is "url:" + URL.
struct SourceSelectionKey {
    VideoPlatform platform = VideoPlatform::unknown;
    QString canonicalMediaId;
    bool operator==(const SourceSelectionKey&) const = default;
};

size_t qHash(const SourceSelectionKey& key, size_t seed = 0) noexcept;

struct SourceSelectedEntry {
    SourceSelectionKey key;
    QString url;
    // Always present for an entry selected from a page.
    std::optional<QString> canonicalUrl;
    QString title;
    std::optional<QString> thumbnail;
    std::optional<QString> publisherName;
    int position = 0;
    std::optional<QString> liveStatus;
    std::optional<QDateTime> releaseTimestamp;
    std::optional<QString> rawAvailability;
    // The key's id is the site's own media id, not a provisional "url:" one.
    bool stableIdentity = false;
    SourceInputScope scope = SourceInputScope::defaultScope;
    bool operator==(const SourceSelectedEntry&) const = default;

    // The entry as selected in a tab; its upload date and availability stay behind.
    static SourceSelectedEntry fromEntry(const SourceBrowseEntry& entry, SourceInputScope scope);
};

// The entries in order, the first of each selection key kept.
QList<SourceSelectedEntry> dedupedSourceSelection(const QList<SourceSelectedEntry>& entries);

// A user's selection: no two entries share a key.
class SourceExplicitSelection final {
public:
    SourceExplicitSelection() = default;
    explicit SourceExplicitSelection(const QList<SourceSelectedEntry>& entries)
        : m_entries(dedupedSourceSelection(entries)) {}

    const QList<SourceSelectedEntry>& entries() const { return m_entries; }
    bool operator==(const SourceExplicitSelection&) const = default;

private:
    QList<SourceSelectedEntry> m_entries;
};

} // namespace korvel
