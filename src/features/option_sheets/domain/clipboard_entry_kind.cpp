/*
 * Sorts a link into video, playlist or channel by its path and query alone, without fetching
 * anything, and matches those kinds to the drawer's tabs. The channel test comes before the
 * playlist test, and video is what remains.
 */
#include "features/option_sheets/domain/clipboard_entry_kind.h"

#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>

namespace korvel {

namespace {

// Expects a lower-cased path. The closing slash in "/c/" keeps a path such as "/clips" from
// counting.
bool isChannelPath(const QString& path) {
    return path.startsWith(QLatin1String("/@")) || path.startsWith(QLatin1String("/channel/"))
        || path.startsWith(QLatin1String("/c/")) || path.startsWith(QLatin1String("/user/"));
}

bool isVideoPath(const QString& path) {
    static const QRegularExpression numberedVideo(QStringLiteral("/video/\\d+"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return numberedVideo.match(path).hasMatch() || path.startsWith(QLatin1String("/watch"))
        || path.startsWith(QLatin1String("/shorts/")) || path.startsWith(QLatin1String("/live/"));
}

bool isPlaylistUrl(const Uri& uri) {
    QString list;
    bool hasList = false;
    for (const auto& [name, value] : SafeUriQuery::safeQueryParameters(uri)) {
        // A repeated "list" overwrites the earlier one, so the last value decides; a blank one
        // leaves the decision to the path segments.
        if (name == QLatin1String("list")) {
            list = value;
            hasList = true;
        }
    }
    if (hasList && !list.trimmed().isEmpty())
        return true;
    for (const QString& segment : SafeUriPath::safePathSegments(uri)) {
        if (segment.toLower() == QLatin1String("playlist"))
            return true;
    }
    return false;
}

} // namespace

ClipboardEntryKind entryKindForUrl(const QString& url) {
    const std::optional<Uri> uri = Uri::tryParse(url.trimmed());
    if (!uri || uri->host().isEmpty())
        return ClipboardEntryKind::video;
    const QString path = uri->path().toLower();
    // "/@name/video/123" starts like a channel but is a video. A channel path stays a channel even
    // with a "list" parameter.
    if (isChannelPath(path) && !isVideoPath(path))
        return ClipboardEntryKind::channel;
    return isPlaylistUrl(*uri) ? ClipboardEntryKind::playlist : ClipboardEntryKind::video;
}

bool tabMatches(ClipboardHistoryTab tab, ClipboardEntryKind kind) {
    switch (tab) {
    case ClipboardHistoryTab::all: return true;
    case ClipboardHistoryTab::video: return kind == ClipboardEntryKind::video;
    case ClipboardHistoryTab::playlist: return kind == ClipboardEntryKind::playlist;
    case ClipboardHistoryTab::channel: return kind == ClipboardEntryKind::channel;
    }
    return false;
}

std::array<int, 4> clipboardTabCounts(const QList<ClipboardEntryKind>& kinds) {
    // Slot 0 is the total for the "all" tab, so each kind counts one slot further on: two videos
    // and one channel give {3, 2, 0, 1}. This relies on both enums listing the kinds in the same
    // order.
    std::array<int, 4> counts{int(kinds.size()), 0, 0, 0};
    for (const ClipboardEntryKind kind : kinds)
        ++counts[std::size_t(kind) + 1];
    return counts;
}

} // namespace korvel
