/*
 * Judges whether a media file plays as long as it claims, from values a probe has already read;
 * nothing is run here. declaredOf gives the claimed span, tailProbeOptions turns it into ffprobe
 * arguments, readTailPackets parses the answer, and shortfallOf weighs it for damagedReason to put
 * into words. The same Declared must go to tailProbeOptions and readTailPackets, because each
 * works out the tail window from it.
 */
#include "features/media_output/domain/playable_length.h"

#include "features/media_output/domain/media_probe.h"

#include <algorithm>
#include <cmath>

namespace korvel::PlayableLength {

namespace {

// Held at the start for short files: a start of 0 and a duration of 6 give 0, not -4. Callers
// compare the result with the start to learn whether a seek takes place.
double windowStart(const Declared& declared)
{
    return std::max(declared.start, declared.end() - kTailWindowSeconds);
}

// ffprobe prints N/A for a time it lacks, which becomes an empty value here rather than 0.
// Trimming also drops a carriage return at the line's end.
std::optional<double> packetField(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

bool declaresLength(const QString& formatName)
{
    // The format name can be a list such as "mov,mp4,m4a", so whole entries are compared, not
    // substrings.
    const QStringList names = formatName.split(QLatin1Char(','));
    return !names.contains(QStringLiteral("mp3")) && !names.contains(QStringLiteral("aac"));
}

std::optional<Declared> declaredOf(const MediaOutputSource& source)
{
    if (!declaresLength(source.formatName) || !source.duration || !std::isfinite(*source.duration)
        || *source.duration <= 0)
        return std::nullopt;
    // Only the start has a fallback; a missing, infinite or non-positive duration means nothing is
    // declared.
    const double start = source.startTime && std::isfinite(*source.startTime) ? *source.startTime : 0.0;
    return Declared{start, *source.duration};
}

QStringList tailProbeOptions(const Declared& declared)
{
    QStringList options{QStringLiteral("-v"), QStringLiteral("error")};
    // For a start of 0 and a duration of 100 the interval becomes "%+#1,90.000%": one packet from
    // the head, then all from 90 s on.
    const double from = windowStart(declared);
    // A short file is read whole; a longer one is seeked to its tail through its index.
    if (from > declared.start)
        options << QStringLiteral("-read_intervals") << QStringLiteral("%+#1,%1%").arg(from, 0, 'f', 3);
    options << QStringLiteral("-show_entries") << QStringLiteral("packet=pts_time,dts_time,duration_time")
            << QStringLiteral("-of") << QStringLiteral("csv=p=0");
    return options;
}

Packets readTailPackets(const QString& output, const Declared& declared)
{
    Packets packets;
    int count = 0;
    std::optional<double> latest;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 3)
            continue;
        // The decode time stands in when the presentation time is absent; a line with neither is
        // not counted as a packet.
        const std::optional<double> time = packetField(fields[0]) ? packetField(fields[0]) : packetField(fields[1]);
        if (!time)
            continue;
        ++count;
        const double end = *time + std::max(0.0, packetField(fields[2]).value_or(0.0));
        // Keeps the maximum, since packets come in decode order and the last line need not end
        // latest.
        latest = latest ? std::max(*latest, end) : end;
    }
    packets.any = count > 0;
    // The head's packet alone says nothing of the tail; with the file read
    // whole (a short one) every packet is its own tail.
    const bool sought = windowStart(declared) > declared.start;
    if (count >= (sought ? 2 : 1))
        packets.tailEnd = latest;
    return packets;
}

bool fallsShort(double expected, double held)
{
    // The share takes over above 50 s: 30 s allows 1 s, 600 s allows 12 s, so 589 held passes and
    // 587 does not.
    return expected - held > std::max(kToleranceSeconds, expected * kToleranceShare);
}

std::optional<Shortfall> shortfallOf(const Declared& declared, std::optional<double> longestStreamEnd,
                                     const std::optional<Packets>& packets, std::optional<double> sourceSeconds)
{
    const bool declaresLength = std::isfinite(declared.duration) && declared.duration > 0;
    std::optional<double> held;
    if (declaresLength) {
        if (longestStreamEnd && std::isfinite(*longestStreamEnd)) {
            // Stream ends lie on the file's timeline: an end of 105 with a start of 5 means 100 s
            // held.
            const double streams = *longestStreamEnd - declared.start;
            if (fallsShort(declared.duration, streams))
                return Shortfall{declared.duration, streams};
        }
        if (packets && packets->any && !packets->tailEnd)
            return Shortfall{declared.duration, std::nullopt};
        if (packets && packets->tailEnd) {
            held = *packets->tailEnd - declared.start;
            if (fallsShort(declared.duration, *held))
                return Shortfall{declared.duration, held};
        } else {
            // Without packet evidence the declared length counts as held, so the source comparison
            // below can still run.
            held = declared.duration;
        }
    }
    // Catches a file that agrees with itself but is too short: 300 s declared and held against a
    // 600 s source.
    if (sourceSeconds && *sourceSeconds > 0 && held && fallsShort(*sourceSeconds, *held))
        return Shortfall{*sourceSeconds, held};
    return std::nullopt;
}

QString damagedReason(const Shortfall& shortfall)
{
    const QString expected = QString::number(qRound(shortfall.expected));
    const QString holds = shortfall.held
                              ? QStringLiteral("it holds %1 s of the %2 s it should play")
                                    .arg(QString::number(std::max(0.0, *shortfall.held), 'f', 1), expected)
                              : QStringLiteral("its media ends before the %1 s it should play").arg(expected);
    return QStringLiteral("Downloaded media is damaged (") + holds
           + QStringLiteral("). The transfer was probably cut short; retry the download.");
}

} // namespace korvel::PlayableLength
