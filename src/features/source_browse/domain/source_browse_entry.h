#pragma once

#include "core/utils/url/video_platform.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

// The order is relied on by the picker and the acceptance of executions.
enum class SourceEntryKind { media, collection, publisher, unavailable };
enum class SourceEntryAvailability { available, unavailable, unknown };

QString toString(SourceEntryKind value);
QString toString(SourceEntryAvailability value);

// The channel, creator or uploader of a source or an entry.
struct SourcePublisher {
    QString name;
    bool operator==(const SourcePublisher&) const = default;
};

// One row of a listed page.
struct SourceBrowseEntry {
    VideoPlatform platform = VideoPlatform::unknown;
    SourceEntryKind kind = SourceEntryKind::media;
    // Video, playlist or post id, or "structured:<position>:<url>" for the
    // media of an article; selection keys are built from it.
    QString canonicalId;
    // The address the entry was listed or entered by.
    QString url;
    // A child source is opened with it and a selected entry carries it.
    QString canonicalUrl;
    QString title;
    std::optional<QString> thumbnail;
    std::optional<SourcePublisher> publisher;
    std::optional<QDateTime> uploadDate;
    // 1-based; 0 for an anchor entry whose anchor has no index.
    int position = 0;
    SourceEntryAvailability availability = SourceEntryAvailability::available;
    std::optional<QString> unavailableReason;
    std::optional<QString> liveStatus;
    std::optional<QDateTime> releaseTimestamp;
    std::optional<QString> rawAvailability;
    bool operator==(const SourceBrowseEntry&) const = default;
};

// How extractor texts become entry facts; every adapter, the picker and the
// acceptance of executions must read them alike.
struct SourceEntryValues final {
    // Trimmed; none when nothing is left.
    static std::optional<QString> nonBlank(const std::optional<QString>& text);
    static SourceEntryAvailability entryAvailability(const std::optional<QString>& availability);
    // The trimmed availability text when it makes the entry unavailable.
    static std::optional<QString> unavailableReason(const std::optional<QString>& availability);
    // An eight-digit year, month and day as local midnight; a day its month
    // does not have is refused rather than rolled over.
    static std::optional<QDateTime> parseUploadDate(const std::optional<QString>& text);
    // Upcoming or just-ended streams can be watched until they go live.
    static bool supportsLiveWatch(const SourceBrowseEntry& entry);
    // Fills availability, its reason, the raw text and the live status.
    static void applyAvailability(SourceBrowseEntry& entry, const std::optional<QString>& availability,
                                  const std::optional<QString>& liveStatus);
};

} // namespace korvel
