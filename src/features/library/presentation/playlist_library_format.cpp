/*
 * Turns playlist figures, times and members into the short texts shown for them, keeping no state
 * and taking translations and formatters from the caller.
 */
#include "features/library/presentation/playlist_library_format.h"

#include "features/library/presentation/library_texts.h"

namespace korvel::PlaylistLibraryFormat {

namespace {
const QString separator = QStringLiteral("  \u00b7  ");

// Pads but never cuts: 7 gives "07" and 123 stays "123".
QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
} // namespace

QString duration(qint64 seconds)
{
    // A negative length counts as none and reads "00:00".
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds: (3725 / 60) % 60 is 2 and 3725 % 60 is 5,
    // giving "1:02:05".
    const QString minutesSeconds = twoDigits((seconds / 60) % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    return hours == 0 ? minutesSeconds : QString::number(hours) + QLatin1Char(':') + minutesSeconds;
}

QString metadata(const PlaylistOverviewItem& playlist, const CountedTextLookup& counted, const NamedTextLookup& named)
{
    const QString count = QString::number(playlist.itemCount);
    QString text = counted(QStringLiteral("libraryExplorer.itemCount"), playlist.itemCount, {{QStringLiteral("count"), count}}) +
                   separator + duration(playlist.totalDurationSeconds);
    if (playlist.unavailableCount > 0)
        text += separator + named(QStringLiteral("playlistLibrary.unavailableCount"),
                                  {{QStringLiteral("count"), QString::number(playlist.unavailableCount)}});
    return text;
}

QString updated(const QDateTime& time, Instant now, const Formatters& formatters, const NamedTextLookup& named)
{
    // Calendar days are compared, not elapsed hours, so a change at 23:50 already shows as a date
    // at 00:10.
    if (time.toLocalTime().date() == toLocalDateTime(now).date())
        return named(QStringLiteral("playlistLibrary.updatedToday"), {{QStringLiteral("time"), formatters.formatTime(time)}});
    return formatters.formatDate(time);
}

QString memberSubtitle(const PlaylistDetailItem& member, const TextLookup& tr)
{
    const qsizetype dot = member.filename.lastIndexOf(QLatin1Char('.'));
    // "clip.tar.gz" gives "GZ", and a name ending in "." gives an empty type.
    const QString type = (dot < 0 ? member.filename : member.filename.mid(dot + 1)).toUpper();
    return libraryPlatformLabel(member.platform, tr) + separator + type;
}

QString memberTitle(const PlaylistDetailItem& member)
{
    // An empty title counts as a missing one.
    return member.title && !member.title->isEmpty() ? *member.title : member.filename;
}

} // namespace korvel::PlaylistLibraryFormat
