/*
 * Supplies the stateless arithmetic and text rules behind the panels. Typed text is filtered to
 * permitted characters, read as a number, then limited; unreadable text yields nullopt or a
 * fallback instead of an exception. Crop positions are limited before sizes, because the room left
 * for a size depends on its position.
 */
#include "features/player/presentation/quick_edit_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

constexpr double kCompactBelow = 820;

qint64 evenRounded(double value)
{
    const qint64 rounded = std::llround(value);
    // Drops an odd result to the even number below: 1079.4 rounds to 1079 and becomes 1078.
    return rounded - rounded % 2;
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString kept(const QString& text, bool colon)
{
    QString out;
    for (const QChar c : text) {
        // Compares with ASCII digits, so digits of other scripts are dropped.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (colon && c == QLatin1Char(':')))
            out.append(c);
    }
    return out;
}

} // namespace

bool quickEditIsCompact(double availableWidth)
{
    return availableWidth < kCompactBelow;
}

double quickEditPanelWidth(double availableWidth)
{
    if (quickEditIsCompact(availableWidth))
        return availableWidth;
    // A width of 1000 gives 420; 820 gives 344.4, raised to 360; 1300 gives 546, cut to 520.
    return std::clamp(availableWidth * 0.42, 360.0, 520.0);
}

bool quickEditShowsCaptionControls(bool fullscreen, bool compact, bool rightToLeft)
{
    return !fullscreen && (compact || !rightToLeft);
}

QString trimTimeText(qint64 ms)
{
    // 3'725'900 ms becomes 3725 s and reads "01:02:05"; a negative time reads "00:00:00".
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':')
           + twoDigits(seconds % 60);
}

std::optional<qint64> readTrimTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    if (parts.size() > 3)
        return std::nullopt;
    qint64 numbers[3] = {0, 0, 0};
    // Aligns the parts to the right, so seconds come last: "1:30" fills {0, 1, 30} and returns
    // 90'000.
    const int first = 3 - int(parts.size());
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Refuses the empty part of "1:" and the signs and inner spaces that toLongLong would
        // accept.
        if (part.isEmpty() || kept(part, false) != part)
            return std::nullopt;
        bool ok = false;
        numbers[first + i] = part.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // This holds for a lone number too: "90" is refused and has to be entered as "1:30".
    if (numbers[1] > 59 || numbers[2] > 59)
        return std::nullopt;
    // Hours are not bounded, but beyond this many the milliseconds overflow.
    if (numbers[0] > std::numeric_limits<qint64>::max() / 3'600'000 - 1)
        return std::nullopt;
    // The hour limit above leaves one hour spare, enough for the largest minutes and seconds,
    // 59:59.
    return (numbers[0] * 3600 + numbers[1] * 60 + numbers[2]) * 1000;
}

QString keepTimeCharacters(const QString& text)
{
    return kept(text, true);
}

QString keepDigits(const QString& text)
{
    return kept(text, false);
}

qint64 cropFieldValue(const QString& text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && !text.isEmpty() && keepDigits(text) == text ? value : fallback;
}

CropConfig limitedCrop(const CropFields& fields)
{
    CropConfig crop;
    // Stopping 2 short of the edge leaves room for the smallest size.
    crop.x = std::clamp<qint64>(cropFieldValue(fields.x, 0), 0, kCropFrameWidth - 2);
    crop.y = std::clamp<qint64>(cropFieldValue(fields.y, 0), 0, kCropFrameHeight - 2);
    // With x at 1900 only 20 columns remain, so a typed width of 500 becomes 20.
    const qint64 width = std::clamp<qint64>(cropFieldValue(fields.width, kCropFrameWidth), 2, kCropFrameWidth - crop.x);
    const qint64 height =
        std::clamp<qint64>(cropFieldValue(fields.height, kCropFrameHeight), 2, kCropFrameHeight - crop.y);
    crop.width = width - width % 2;
    crop.height = height - height % 2;
    return crop;
}

CropConfig ratioCrop(int a, int b)
{
    CropConfig crop;
    // Ratios at least as wide as the frame take its full width, others its full height: 4:3 gives
    // 1440 × 1080 with x at 240.
    if (double(a) / b >= 16.0 / 9.0) {
        crop.width = kCropFrameWidth;
        crop.height = evenRounded(double(kCropFrameWidth) * b / a);
    } else {
        crop.height = kCropFrameHeight;
        crop.width = evenRounded(double(kCropFrameHeight) * a / b);
    }
    crop.x = std::llround((kCropFrameWidth - crop.width) / 2.0);
    crop.y = std::llround((kCropFrameHeight - crop.height) / 2.0);
    return crop;
}

CropConfig cropWithinFrame(CropConfig crop, qint64 frameWidth, qint64 frameHeight)
{
    // Also catches the -1 × -1 of a default QSize.
    if (frameWidth < 2 || frameHeight < 2)
        return crop;
    // Cuts without scaling: a full 1920 × 1080 crop in a 1280 × 720 frame becomes 1280 × 720.
    crop.x = std::min(crop.x, frameWidth - 2);
    crop.y = std::min(crop.y, frameHeight - 2);
    crop.width = std::min(crop.width, frameWidth - crop.x);
    crop.height = std::min(crop.height, frameHeight - crop.y);
    crop.width -= crop.width % 2;
    crop.height -= crop.height % 2;
    return crop;
}

QString volumeGainText(double gainDb)
{
    if (gainDb == 0)
        return QStringLiteral("0 dB");
    return (gainDb > 0 ? QStringLiteral("+") : QString()) + QString::number(gainDb, 'f', 1) + QStringLiteral(" dB");
}

double snappedVolumeGain(double sliderDb)
{
    // Exactly 0.3 is kept, as the comparison is strict.
    return std::abs(sliderDb) < 0.3 ? 0.0 : sliderDb;
}

} // namespace korvel
