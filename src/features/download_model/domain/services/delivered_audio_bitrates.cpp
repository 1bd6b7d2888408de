/*
 * Compares the bitrate an audio label promises with the one delivered, and rewrites label and file
 * stem when they differ by more than a tolerance. DeliveredAudioStem::of cuts the bracketed label
 * out of a file name and lets deliveredAudioLabel decide; apply then carries the new stem over to
 * related names. For bitrate choices, nativeAudioKbpsFor finds the best source rate,
 * reachableAudioBitrates trims the list to it, and capAudioBitrate limits a request by that list.
 */
#include "features/download_model/domain/services/delivered_audio_bitrates.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel {
namespace DeliveredAudioBitrates {

int audioBitrateToleranceKbps(qint64 kbps)
{
    // Eight percent, but at least 6: 320 gives 26, 128 gives 10, and 64 gives 6 rather than 5. The
    // clamp runs on the double, so the cast to int cannot overflow.
    const double rounded = std::round(double(kbps) * 0.08);
    return static_cast<int>(std::clamp(rounded, 6.0, 100000.0));
}

// An empty result means the label can stay. "MP3 · 320kbps" with 128 delivered becomes "MP3 ·
// 128kbps", while 300 delivered lies within the tolerance of 26 and changes nothing.
std::optional<QString> deliveredAudioLabel(std::optional<qint64> delivered, const std::optional<QString>& label)
{
    if (!delivered || *delivered <= 0)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(.+) \\x{00B7} (\\d+)kbps\\z"));
    const auto match = pattern.match(label.value_or(QString()).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1);
    if (name == QStringLiteral("FLAC") || name == QStringLiteral("WAV"))
        return std::nullopt;
    bool ok = false;
    const qint64 labelled = match.captured(2).toLongLong(&ok);
    if (!ok || labelled > 100000000)
        return std::nullopt;
    if (std::llabs(*delivered - labelled) <= audioBitrateToleranceKbps(labelled))
        return std::nullopt;
    return name + QStringLiteral(" \u00B7 ") + QString::number(*delivered) + QStringLiteral("kbps");
}

std::optional<int> deliveredNameKbps(const QString& fileName)
{
    // Accepts a copy number after the bracket and exactly one extension: "Song [MP3 · 128kbps]
    // (2).mp3" gives 128, but a further ".part" at the end gives nothing.
    static const QRegularExpression pattern(
        QStringLiteral("\\[[^\\[\\]]+ \\x{00B7} (\\d+)kbps\\](?: \\(\\d+\\))?\\.[^.]+\\z"));
    const auto match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> nativeAudioKbpsFor(const QString& format, const QList<Quality>& qualities)
{
    QStringList families;
    if (format == QStringLiteral("m4a"))
        families = {QStringLiteral("mp4a"), QStringLiteral("aac")};
    else if (format == QStringLiteral("opus"))
        families = {QStringLiteral("opus")};
    else
        return std::nullopt;
    std::optional<double> best;
    for (const Quality& q : qualities) {
        if (!q.isAudioOnly || !q.encryptedUrl.startsWith(QStringLiteral("ytdlp:raw:")))
            continue;
        const QString codec = q.acodec.value_or(QString()).toLower();
        if (std::none_of(families.begin(), families.end(), [&](const QString& f) { return codec.startsWith(f); }))
            continue;
        // One matching track without a usable rate voids the whole answer, since the true maximum
        // is then unknown. The codec test must come first, or an opus track without a rate would
        // spoil the answer for m4a. The negated comparison also catches NaN.
        if (!q.tbr || !(*q.tbr > 0) || !std::isfinite(*q.tbr))
            return std::nullopt;
        best = std::max(best.value_or(0.0), *q.tbr);
    }
    return best;
}

// With 160 native, the choices 320, 256, 192, 128 shrink to 128; as that is not near 160, the
// result is 160, 128. With 130 native, 128 is near enough and stands alone.
QList<int> reachableAudioBitrates(const QList<int>& choices, double native)
{
    const double bounded = std::isfinite(native) ? std::clamp(native, 0.0, 1.0e9) : 0.0;
    const int n = static_cast<int>(std::lround(bounded));
    QList<int> kept;
    for (const int b : choices) {
        if (b > n && b - n > audioBitrateToleranceKbps(b))
            continue;
        kept << b;
    }
    const bool near = std::any_of(kept.begin(), kept.end(),
                                  [&](int e) { return std::abs(e - n) <= audioBitrateToleranceKbps(e); });
    // A kept choice above n is within tolerance and so counts as near. When none is near, the kept
    // ones all lie below n, and prepending keeps a descending list descending.
    if (!near)
        kept.prepend(n);
    return kept;
}

int capAudioBitrate(int requested, const QList<int>& reachable)
{
    // Takes the first entry as the highest, so the list must be in descending order.
    return !reachable.isEmpty() && reachable.first() < requested ? reachable.first() : requested;
}

} // namespace DeliveredAudioBitrates

std::optional<DeliveredAudioStem> DeliveredAudioStem::of(const QString& fileName, std::optional<qint64> delivered)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Rejects names without a dot as well as those whose sole dot comes first.
    if (dot <= 0)
        return std::nullopt;
    const QString stem = fileName.left(dot);
    static const QRegularExpression pattern(QStringLiteral("\\[([^\\[\\]]+ \\x{00B7} \\d+kbps)\\]\\z"));
    const auto match = pattern.match(stem);
    if (!match.hasMatch())
        return std::nullopt;
    const auto label = DeliveredAudioBitrates::deliveredAudioLabel(delivered, match.captured(1));
    if (!label)
        return std::nullopt;
    return DeliveredAudioStem{stem, stem.left(match.capturedStart(0)) + QLatin1Char('[') + *label + QLatin1Char(']')};
}

QString DeliveredAudioStem::apply(const QString& name) const
{
    // The dot after the stem lets companions such as "<stem>.en.srt" follow the rename, while
    // "<stem> (2).mp3" stays untouched.
    if (name == stem || name.startsWith(stem + QLatin1Char('.')))
        return deliveredStem + name.mid(stem.size());
    return name;
}

bool DeliveredAudioStem::fitsPathLimits(const QString& path)
{
    return path.size() <= 260 && QFileInfo(path).fileName().toUtf8().size() <= 255;
}

} // namespace korvel
