/*
 * Finds the silent stretches of a file through ffmpeg's silencedetect and works out which ranges
 * remain. The scan runs with detectArguments, its standard error goes to parseSilences, the
 * silences go to keptFromSilences, and the kept ranges go to buildConfig. Times are whole
 * milliseconds, and parsing and inverting need the same duration, since both clamp to it.
 */
#include "features/studio/domain/studio_silence.h"

#include <QRegularExpression>
#include <cmath>

namespace korvel {

namespace {

// Both values stay text, so they reach the filter exactly as written here.
struct Params {
    const char* noise;
    const char* shortest;
};

// Noise is the level in dB below which sound counts as silent, shortest the seconds it must last.
// Gentle asks for quieter and longer silence than aggressive, so it cuts less.
Params paramsOf(SilenceLevel level) {
    switch (level) {
    case SilenceLevel::gentle: return {"-40.0", "1.0"};
    case SilenceLevel::aggressive: return {"-30.0", "0.35"};
    default: return {"-35.0", "0.6"};
    }
}

// Turns "12.3456" seconds into 12346 ms, or into 12000 when the file lasts only 12000 ms. A
// slightly negative start becomes 0. Text such as "1.2.3" passes the callers' pattern but fails
// here and gives none.
std::optional<qint64> msOf(const QString& number, qint64 durationMs) {
    bool ok = false;
    const double seconds = number.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    const double ms = std::round(seconds * 1000.0);
    // The inner clamp comes before the cast because converting a double outside the qint64 range
    // is undefined.
    return std::clamp<qint64>(qint64(std::clamp(ms, -1e15, 1e15)), 0, std::max<qint64>(durationMs, 0));
}

} // namespace

QString StudioSilence::filterFor(SilenceLevel level) {
    const Params p = paramsOf(level);
    return QStringLiteral("silencedetect=noise=%1dB:d=%2").arg(QLatin1String(p.noise), QLatin1String(p.shortest));
}

QStringList StudioSilence::detectArguments(const QString& path, SilenceLevel level) {
    // The detector reports at ffmpeg's info log level, so a quieter log level here would leave
    // parseSilences nothing to read.
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
            QStringLiteral("-af"), filterFor(level), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")};
}

QList<MsRange> StudioSilence::parseSilences(const QString& stderrText, qint64 durationMs) {
    static const QRegularExpression start(QStringLiteral("silence_start:\\s*(-?[0-9.]+)"));
    static const QRegularExpression end(QStringLiteral("silence_end:\\s*(-?[0-9.]+)"));
    const qint64 d = std::max<qint64>(durationMs, 0);
    QList<MsRange> found;
    std::optional<qint64> pending;
    for (const QStringView line : QStringView(stderrText).split(u'\n')) {
        if (!line.startsWith(u"[silencedetect @ "))
            continue;
        if (const QRegularExpressionMatch m = start.match(line); m.hasMatch()) {
            pending = msOf(m.captured(1), d);
            // An unreadable time gives up on the whole report, so no cut rests on a partly
            // understood one.
            if (!pending)
                return {};
            continue;
        }
        const QRegularExpressionMatch m = end.match(line);
        if (!m.hasMatch() || !pending)
            continue;
        const std::optional<qint64> at = msOf(m.captured(1), d);
        if (!at)
            return {};
        // Silences that clamping has made empty are dropped, such as one lying wholly past the
        // duration.
        if (*pending < *at)
            found.append({*pending, *at});
        pending.reset();
    }
    // A start still waiting for its end means the silence runs to the end of the file.
    if (pending && *pending < d)
        found.append({*pending, d});
    return found;
}

QList<MsRange> StudioSilence::keptFromSilences(const QList<MsRange>& silences, qint64 durationMs) {
    const qint64 d = std::max<qint64>(durationMs, 0);
    QList<MsRange> kept;
    qint64 cursor = 0;
    // The cursor walk relies on merged ranges being in order and not overlapping.
    for (const MsRange& s : StudioTrim::mergeRanges(silences)) {
        if (s.start > cursor)
            kept.append({cursor, s.start});
        cursor = s.end;
    }
    if (cursor < d)
        kept.append({cursor, d});
    // With 10000 ms and a silence at 5000 to 5100, the kept 0 to 5000 and 5100 to 10000 widen to 0
    // to 5060 and 5040 to 10000. They overlap and merge, so a silence shorter than twice the
    // margin is not cut.
    for (MsRange& k : kept)
        k = {std::clamp<qint64>(k.start - kMarginMs, 0, d), std::clamp<qint64>(k.end + kMarginMs, 0, d)};
    return StudioTrim::mergeRanges(kept);
}

// Overlapping ranges would be counted twice, so pass merged ones.
qint64 StudioSilence::totalMs(const QList<MsRange>& ranges) {
    qint64 total = 0;
    for (const MsRange& r : ranges)
        total += r.end - r.start;
    return total;
}

ConversionConfig StudioSilence::buildConfig(const QList<MsRange>& kept, const StudioInput& input) {
    return StudioTrim::keptRangesConfig(kept, input, true);
}

QString toString(SilenceLevel level) {
    switch (level) {
    case SilenceLevel::gentle: return QStringLiteral("gentle");
    case SilenceLevel::aggressive: return QStringLiteral("aggressive");
    default: return QStringLiteral("balanced");
    }
}

std::optional<SilenceLevel> silenceLevelFromString(const QString& name) {
    // A new level must be added to this list too, or its name is not recognised.
    for (SilenceLevel l : {SilenceLevel::gentle, SilenceLevel::balanced, SilenceLevel::aggressive})
        if (toString(l) == name)
            return l;
    return std::nullopt;
}

} // namespace korvel
