#pragma once

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/utils/format/formatters.h"
#include "features/library/domain/playlist_library_items.h"

namespace korvel::PlaylistLibraryFormat {

// m:ss padded to 00:00, or h:mm:ss from an hour on.
QString duration(qint64 seconds);
// "3 items  ·  04:10", then "  ·  " and the unavailable count when some are.
QString metadata(const PlaylistOverviewItem& playlist, const CountedTextLookup& counted, const NamedTextLookup& named);
// The time alone for a change made today (local time), else the date.
QString updated(const QDateTime& time, Instant now, const Formatters& formatters, const NamedTextLookup& named);
// The member's platform, "  ·  ", and its file type: what follows the last
// "." of the file name upper-cased, or the whole name when it has none.
QString memberSubtitle(const PlaylistDetailItem& member, const TextLookup& tr);
// The title, or the file name when there is none.
QString memberTitle(const PlaylistDetailItem& member);

} // namespace korvel::PlaylistLibraryFormat
