#pragma once

#include "features/download_list/domain/download_list_helpers.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// Writes a date and time in the current locale.
using DateTimeText = std::function<QString(const QDateTime&)>;

// What the grouped image card shows of its group: title, status line, the
// TikTok post line, kind colour and icon, stacked layers and count chip.
namespace GroupedCards {

// A group's title, else the first download's title (or file name) without a
// trailing run of separators and digits, unless that run is all there is.
QString title(const GroupedItem& group);
QString withoutTrailingNumber(const QString& text);

// The status line under the title; none when no part applies.
struct StatusLine {
    QString text;
    bool completedOnly = false; // keyed "group-completed-status"
};
std::optional<StatusLine> statusLine(const GroupedItem& group, bool compact, const DateTimeText& formatDateTime);

// "2 MP4 + 1 MP3 + 3 JPG": video, audio, image, other; then by extension.
QString formatCounts(const GroupedItem& group);
// The platform name, the format counts and the date, joined by middle dots.
QString tiktokMetadataText(const GroupedItem& group, bool compact, const DateTimeText& formatDateTime);

// The post status that ends the TikTok line.
struct TikTokPostStatus {
    DownloadStatus status = DownloadStatus::completed;
    std::optional<double> progress;
    QString label; // empty for a completed post: the check stands alone
    QString icon;  // empty while downloading: a progress ring takes its place
};
TikTokPostStatus tiktokPostStatus(const GroupedItem& group);

bool allCompleted(const GroupedItem& group);
QColor statusColor(const DownloadListPalette& palette, DownloadStatus status);
QColor kindColor(const DownloadListPalette& palette, GroupedItemKind kind);
QString kindIcon(GroupedItemKind kind);
// Black on a light chip, white on a dark one.
QColor countChipTextColor(const QColor& kindColor);
// Two plain depth layers stand for members the card does not hold.
bool usesNeutralDepth(const GroupedItem& group);
bool showsKindBadge(const GroupedItem& group);

} // namespace GroupedCards

} // namespace korvel
