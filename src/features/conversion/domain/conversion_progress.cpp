/*
 * Reads one ffmpeg status line into a progress event and rescales such events for two-pass runs.
 * Small scanners each look for one key and move on to its next occurrence when the value after it
 * does not fit. Only the time is required; speed, time left and size are filled in when the line
 * has them. The speed and size scanners return views into the line, so its text must outlive them.
 */
#include "features/conversion/domain/conversion_progress.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// ffmpeg's status lines are read by hand: a regular expression costs more
// than the rest of the reading together, once per line of a long encode.

bool isDigitAt(QStringView text, qsizetype i) {
    // The upper bound is tested here, so callers may look past the end of the line; the index must
    // not be negative.
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

// Returns a count, 0 when no digit is there, whereas spacesFrom returns a position.
qsizetype digitsFrom(QStringView text, qsizetype i) {
    qsizetype end = i;
    while (isDigitAt(text, end))
        ++end;
    return end - i;
}

qsizetype spacesFrom(QStringView text, qsizetype i) {
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// "hh:mm:ss.ff" or "hh:mm:ss.fff" after the first "time=" that has one.
std::optional<qint64> elapsedMs(QStringView line) {
    static constexpr QStringView kKey = u"time=";
    for (qsizetype at = line.indexOf(kKey); at >= 0; at = line.indexOf(kKey, at + 1)) {
        const qsizetype i = at + kKey.size();
        // -1 marks anything but two digits, so "time=N/A" fails the test below and the search goes
        // on.
        const auto pair = [&](qsizetype p) {
            return isDigitAt(line, p) && isDigitAt(line, p + 1)
                       ? (line[p].unicode() - u'0') * 10 + (line[p + 1].unicode() - u'0')
                       : -1;
        };
        const int hours = pair(i), minutes = pair(i + 3), seconds = pair(i + 6), hundredths = pair(i + 9);
        // The pairs must be tested first: once the last one is known to exist, the separators
        // before it can be read without leaving the line.
        if (hours < 0 || minutes < 0 || seconds < 0 || hundredths < 0 || line[i + 2] != u':' ||
            line[i + 5] != u':' || line[i + 8] != u'.')
            continue;
        // Two decimals are hundredths and a third adds the milliseconds: ".50" gives 500 and
        // ".503" gives 503. "00:01:02.50" comes to 62500 in all.
        const qint64 fraction =
            isDigitAt(line, i + 11) ? hundredths * 10 + (line[i + 11].unicode() - u'0') : hundredths * 10;
        return hours * 3'600'000LL + minutes * 60'000LL + seconds * 1000LL + fraction;
    }
    return std::nullopt;
}

// The factor after the first "speed=" that has one, exponent and all.
std::optional<QStringView> speedFactor(QStringView line) {
    static constexpr QStringView kKey = u"speed=";
    for (qsizetype at = line.indexOf(kKey); at >= 0; at = line.indexOf(kKey, at + 1)) {
        const qsizetype start = spacesFrom(line, at + kKey.size());
        qsizetype i = start + digitsFrom(line, start);
        if (i == start)
            continue;
        if (i < line.size() && line[i] == u'.')
            i += 1 + digitsFrom(line, i + 1);
        // An exponent counts only with digits and a closing "x": "1.2e+03x" gives "1.2e+03", while
        // "1.2ex" sends the search to the next key.
        if (i < line.size() && line[i] == u'e') {
            qsizetype j = i + 1;
            if (j < line.size() && (line[j] == u'+' || line[j] == u'-'))
                ++j;
            const qsizetype exponent = digitsFrom(line, j);
            if (exponent > 0 && j + exponent < line.size() && line[j + exponent] == u'x')
                return line.sliced(start, j + exponent - start);
            continue;
        }
        if (i < line.size() && line[i] == u'x')
            return line.sliced(start, i - start);
    }
    return std::nullopt;
}

// The kilobytes after the first "size=" that counts in kB.
std::optional<QStringView> sizeKb(QStringView line) {
    static constexpr QStringView kKey = u"size=";
    // The key also matches inside "Lsize=", which ffmpeg prints on its last status line.
    for (qsizetype at = line.indexOf(kKey); at >= 0; at = line.indexOf(kKey, at + 1)) {
        const qsizetype start = spacesFrom(line, at + kKey.size());
        const qsizetype digits = digitsFrom(line, start);
        if (digits > 0 && line.sliced(start + digits).startsWith(u"kB"))
            return line.sliced(start, digits);
    }
    return std::nullopt;
}

} // namespace

std::optional<ConversionProgress> ConversionProgress::parse(QStringView line, qint64 totalMs) {
    const std::optional<qint64> elapsed = elapsedMs(line);
    if (!elapsed)
        return std::nullopt;
    ConversionProgress event;
    // With no known length the progress stays 0, which also avoids dividing by zero. The clamp
    // holds a time past the expected end at 1.
    event.progress = totalMs >= 1 ? std::clamp(double(*elapsed) / double(totalMs), 0.0, 1.0) : 0.0;
    // A fast remux prints its factor with an exponent.
    if (const std::optional<QStringView> factor = speedFactor(line)) {
        event.speed = factor->toString() + QLatin1Char('x');
        bool ok = false;
        const double value = factor->toDouble(&ok);
        // The media time left is divided by the speed: at 40000 of 100000 ms and 2x, 30000 ms
        // remain. A factor of 0 keeps its text but gives no estimate, and neither does a time at
        // or past the end.
        if (totalMs > 0 && ok && value > 0) {
            const qint64 eta = std::llround(double(totalMs - *elapsed) / value);
            if (eta > 0)
                event.eta = std::chrono::milliseconds(eta);
        }
    }
    if (const std::optional<QStringView> kb = sizeKb(line)) {
        bool ok = false;
        const qint64 value = kb->toLongLong(&ok);
        if (ok && value <= (qint64(1) << 53))
            event.outputSize = value * 1024;
    }
    return event;
}

ConversionProgress ConversionProgress::asPassOfTwo(int pass) const {
    ConversionProgress scaled = *this;
    // Any pass other than 1 is taken as the second: progress 0.4 becomes 0.2 in pass 1 and 0.7 in
    // pass 2.
    scaled.progress = pass == 1 ? progress / 2 : 0.5 + progress / 2;
    if (pass == 1 && eta)
        scaled.eta = *eta * 2;
    scaled.outputSize.reset();
    return scaled;
}

} // namespace korvel
