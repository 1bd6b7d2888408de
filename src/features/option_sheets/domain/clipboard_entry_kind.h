#pragma once

#include <QList>
#include <QString>
#include <array>

namespace korvel {

// What a captured link points to.
enum class ClipboardEntryKind { video, playlist, channel };

// The drawer's tabs, in their order.
enum class ClipboardHistoryTab { all, video, playlist, channel };

// A channel path that is no video path is a channel; otherwise a "list"
// parameter or a "playlist" segment makes a playlist; anything else,
// unparsable or hostless text among it, is a video.
ClipboardEntryKind entryKindForUrl(const QString& url);

bool tabMatches(ClipboardHistoryTab tab, ClipboardEntryKind kind);

// The entries of each tab, indexed by ClipboardHistoryTab; every URL is
// classified once.
std::array<int, 4> clipboardTabCounts(const QList<ClipboardEntryKind>& kinds);

} // namespace korvel
