#pragma once

#include "features/settings/domain/format_preset.h"
#include "features/url_intake/domain/source_input_hint.h"
#include "features/url_intake/domain/tiktok_download_options.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// How long a listing stays what it was when read.
enum class SourceListingStability { stable, invocationSnapshot };
enum class SourceCapability { directDownload };

struct SourceSelectionKey {
    VideoPlatform platform = VideoPlatform::unknown;
    QString canonicalMediaId;
    bool operator==(const SourceSelectionKey&) const = default;
};

struct SourceSelectedEntry {
    SourceSelectionKey key;
    QString url;
    QString canonicalUrl;
    int position = 0;
    QString title;
    std::optional<QString> thumbnail;
    // The media id is the site's own, not one made from the URL.
    bool hasStableMediaId = false;
    SourceInputScope scope = SourceInputScope::defaultScope;
    std::optional<QString> publisherName;
    // The extractor's live status, trimmed, case kept.
    std::optional<QString> liveStatus;
    // The scheduled or actual release of the media.
    std::optional<QDateTime> releaseTimestamp;
    // The extractor's availability text, trimmed.
    std::optional<QString> rawAvailability;
    bool operator==(const SourceSelectedEntry&) const = default;
};

struct SourceBrowsePage {
    int number = 1;
    int size = 1;
    QList<SourceSelectedEntry> entries;
    bool operator==(const SourceBrowsePage&) const = default;
};

struct SourceBrowseResult {
    VideoPlatform platform = VideoPlatform::unknown;
    SourceKind kind = SourceKind::unknown;
    SourceListingStability stability = SourceListingStability::stable;
    QString sourceUrl;
    QString title;
    QList<SourceBrowsePage> pages;
    QList<SourceCapability> capabilities;
    std::optional<QString> thumbnailUrl;
    std::optional<int> total;
    // The source's own id and page (playlist, channel, creator or media).
    std::optional<QString> canonicalId;
    std::optional<QString> canonicalUrl;
    // The display name of the source's owner.
    std::optional<QString> publisherName;
    bool operator==(const SourceBrowseResult&) const = default;
};

// What a source picker or an automatic start hands to the executions: the
// listing, the entries chosen from it (the first per selection key) and how
// to download and organise them.
struct SourceBrowseDownloadSubmission {
    SourceBrowseResult result;
    QList<SourceSelectedEntry> selection;
    FormatPresetExtended preset;
    bool createFolder = false;
    bool createPlayerPlaylist = false;
    QString folderName;
    QString playerPlaylistName;
    SourceInputScope scope = SourceInputScope::defaultScope;
    TikTokDownloadOptions tiktokOptions;
    bool operator==(const SourceBrowseDownloadSubmission&) const = default;

    // A TikTok or Instagram creator gets no player playlist.
    bool effectiveCreatePlayerPlaylist() const;
    // The options stored with the selection: the preset, or for TikTok the
    // outputs with the preset as "advancedPreset".
    QString downloadOptionsJson() const;
};

// The entries in order, the first of each selection key kept.
QList<SourceSelectedEntry> dedupedSourceSelection(const QList<SourceSelectedEntry>& entries);

} // namespace korvel
