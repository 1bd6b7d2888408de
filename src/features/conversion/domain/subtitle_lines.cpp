/*
 * Turns subtitle text into timed cues and cues back into SRT. Reading first brings line ends to a
 * single form, then decides between ASS and SRT, and the chosen parser drops whatever it cannot
 * time. Writing removes blank lines from the cue text, since a blank line is what separates SRT
 * blocks. Both directions sort by start time and keep the given order for cues that start
 * together. Times are whole milliseconds throughout.
 */
#include "features/conversion/domain/subtitle_lines.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace korvel {

namespace {

// Line feeds only: CR LF pairs and lone carriage returns both end a line,
// and a byte order mark is not text.
QString normalised(const QString& text) {
    QString plain = text;
    if (plain.startsWith(QChar(0xFEFF)))
        plain.remove(0, 1);
    // Pairs go first: replacing lone carriage returns before them would turn each CR LF into two
    // line feeds, and the extra blank line would split SRT cues.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain;
}

// Hours too long for a number make the time unreadable, never a wrapped one.
std::optional<qint64> timeOf(const QRegularExpressionMatch& match, int fractionDigits, qint64 fractionUnit) {
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 hours = match.capturedView(1).toLongLong(&ok);
    // The cap also keeps the multiplication by 3,600,000 far inside 64 bits.
    if (!ok || hours > 1'000'000)
        return std::nullopt;
    // A short fraction is padded on the right because it is a decimal part: "00:01:02,5" becomes
    // "500" and gives 62,500 ms, not 62,005.
    const QString fraction = match.captured(4).leftJustified(fractionDigits, QLatin1Char('0'));
    return hours * 3'600'000 + match.capturedView(2).toLongLong() * 60'000 + match.capturedView(3).toLongLong() * 1000 +
           fraction.toLongLong() * fractionUnit;
}

std::optional<qint64> srtTime(QStringView text) {
    // The pattern is not anchored, so text after the time, such as WebVTT cue settings behind the
    // end time, is ignored.
    static const QRegularExpression time(QStringLiteral("(\\d+):(\\d{2}):(\\d{2})[,.](\\d{1,3})"));
    return timeOf(time.match(text.trimmed()), 3, 1);
}

std::optional<qint64> assTime(QStringView text) {
    // ASS counts hundredths: "0:00:01.5" is padded to "50" and multiplied by 10, giving 1,500 ms.
    static const QRegularExpression time(QStringLiteral("(\\d+):(\\d{2}):(\\d{2})[.,](\\d{1,2})"));
    return timeOf(time.match(text.trimmed()), 2, 10);
}

bool isBlank(QStringView line) {
    return line.trimmed().isEmpty();
}

void addSrtBlock(const QList<QStringView>& block, QList<SubtitleLine>& cues) {
    static const QRegularExpression timing(QStringLiteral("(.+?)\\s*-->\\s*(.+)"));
    // Searching for the arrow makes the cue number optional: lines above the timing line are
    // ignored, and those below it are the text.
    const auto at = std::find_if(block.begin(), block.end(),
                                 [](QStringView line) { return line.contains(QStringLiteral("-->")); });
    if (at == block.end())
        return;
    const QRegularExpressionMatch match = timing.match(*at);
    if (!match.hasMatch())
        return;
    const std::optional<qint64> start = srtTime(match.capturedView(1));
    const std::optional<qint64> end = srtTime(match.capturedView(2));
    if (!start || !end)
        return;
    QStringList text;
    for (auto line = at + 1; line != block.end(); ++line)
        text << line->toString();
    cues.append({*start, *end, text.join(QLatin1Char('\n')).trimmed()});
}

QList<SubtitleLine> parseSrt(const QString& text) {
    QList<SubtitleLine> cues;
    QList<QStringView> block;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!isBlank(line)) {
            block << line;
            continue;
        }
        if (!block.isEmpty())
            addSrtBlock(block, cues);
        block.clear();
    }
    // The last cue may end with the text instead of a blank line, so its block is still pending
    // here.
    if (!block.isEmpty())
        addSrtBlock(block, cues);
    return cues;
}

QList<SubtitleLine> parseAss(const QString& text) {
    static const QRegularExpression overrides(QStringLiteral("\\{[^}]*\\}"));
    static const QRegularExpression breaks(QStringLiteral("\\\\[Nn]"));
    QList<SubtitleLine> cues;
    // Example: "Dialogue: 0,0:00:01.50,0:00:03.00,Default,,0,0,0,,Hi, {\i1}you\Nthere" becomes a
    // cue from 1,500 to 3,000 ms with "Hi, you" and "there" on two lines.
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = raw.trimmed();
        if (!line.startsWith(QStringLiteral("dialogue:"), Qt::CaseInsensitive))
            continue;
        const QList<QStringView> fields = line.mid(line.indexOf(QLatin1Char(':')) + 1).split(QLatin1Char(','));
        // Field positions are fixed: start and end are fields 1 and 2, the text is field 9. A line
        // with fewer than ten fields has no text field.
        if (fields.size() < 10)
            continue;
        const std::optional<qint64> start = assTime(fields[1]);
        const std::optional<qint64> end = assTime(fields[2]);
        if (!start || !end)
            continue;
        // Commas inside the spoken text were split as well, so the remaining fields are joined
        // again with the commas put back.
        QStringList parts;
        for (qsizetype i = 9; i < fields.size(); ++i)
            parts << fields[i].toString();
        QString cue = parts.join(QLatin1Char(','));
        cue.remove(overrides);
        cue.replace(breaks, QStringLiteral("\n"));
        cues.append({*start, *end, cue.trimmed()});
    }
    return cues;
}

// ASS by its header or by a dialogue line of its own: an SRT cue that
// merely quotes "dialogue:" stays SRT.
bool isAss(const QString& text) {
    if (text.contains(QStringLiteral("[script info]"), Qt::CaseInsensitive))
        return true;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QStringLiteral("dialogue:"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void appendDigits(QString& out, qint64 value, int width) {
    const QString digits = QString::number(value);
    // Pads but never cuts: 100 hours is written as "100" although the width is 2.
    for (qsizetype pad = width - digits.size(); pad > 0; --pad)
        out += QLatin1Char('0');
    out += digits;
}

void appendSrtTime(QString& out, qint64 ms) {
    // A negative time would give negative remainders and a broken stamp, so it is written as zero.
    // 3,723,004 ms comes out as "01:02:03,004".
    ms = std::max<qint64>(ms, 0);
    appendDigits(out, ms / 3'600'000, 2);
    out += QLatin1Char(':');
    appendDigits(out, ms / 60'000 % 60, 2);
    out += QLatin1Char(':');
    appendDigits(out, ms / 1000 % 60, 2);
    out += QLatin1Char(',');
    appendDigits(out, ms % 1000, 3);
}

// A blank line inside a cue would end it when read back.
QString withoutBlankLines(const QString& text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text.trimmed();
    QStringList kept;
    for (const QStringView part : QStringView(normalised(text)).split(QLatin1Char('\n'))) {
        if (!isBlank(part))
            kept << part.toString();
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

bool byStart(const SubtitleLine& a, const SubtitleLine& b) {
    return a.startMs < b.startMs;
}

} // namespace

QList<SubtitleLine> parseSubtitles(const QString& text) {
    // The parsers work on views into this string, so it has to stay alive until they return; the
    // cues themselves hold their own copies.
    const QString plain = normalised(text);
    QList<SubtitleLine> cues = isAss(plain) ? parseAss(plain) : parseSrt(plain);
    std::stable_sort(cues.begin(), cues.end(), byStart);
    return cues;
}

QString serializeSrt(QList<SubtitleLine> lines) {
    std::stable_sort(lines.begin(), lines.end(), byStart);
    QString srt;
    int number = 0;
    // Only a rough size to save reallocations; longer cues simply make the string grow.
    srt.reserve(lines.size() * 64);
    for (const SubtitleLine& line : lines) {
        const QString text = withoutBlankLines(line.text);
        if (text.isEmpty())
            continue;
        // Counted only for cues that are written, so numbers have no gaps: with the second of
        // three cues empty, the others become 1 and 2.
        srt += QString::number(++number);
        srt += QLatin1Char('\n');
        appendSrtTime(srt, line.startMs);
        srt += QStringLiteral(" --> ");
        appendSrtTime(srt, line.endMs);
        srt += QLatin1Char('\n');
        srt += text;
        srt += QStringLiteral("\n\n");
    }
    return srt;
}

} // namespace korvel
