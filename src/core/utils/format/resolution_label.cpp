/*
 * Converts between pixel sizes, tier heights and labels such as "1080p" or "4K". One path picks a
 * tier from a source's note or its claimed size; the other measures the delivered stream and
 * lowers a label that promises more than arrived.
 */
#include "core/utils/format/resolution_label.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr std::array<int, 9> kTiers{144, 240, 360, 480, 720, 1080, 1440, 2160, 4320};
}

bool isResolutionTierHeight(int height)
{
    return std::find(kTiers.begin(), kTiers.end(), height) != kTiers.end();
}

QString resolutionTierLabelForHeight(int height)
{
    if (height == 4320)
        return u"8K"_s;
    if (height == 2160)
        return u"4K"_s;
    if (height < 1)
        return {};
    return QString::number(height) + QLatin1Char('p');
}

std::optional<int> sourceResolutionTierHeight(const std::optional<QString>& note)
{
    // The digit guards stop a longer number from matching in part: "1080p60" gives 1080, "11080p"
    // gives nothing.
    static const QRegularExpression pattern(u"(^|[^0-9])(\\d{3,4})\\s*p(?:\\d{2,3})?($|[^0-9])"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    if (!note || note->trimmed().isEmpty())
        return std::nullopt;
    const auto match = pattern.match(*note);
    if (!match.hasMatch())
        return std::nullopt;
    const int height = match.captured(2).toInt();
    return isResolutionTierHeight(height) ? std::optional<int>(height) : std::nullopt;
}

int resolutionTierHeight(int width, int height, bool trustSourceLabel, const std::optional<QString>& formatNote)
{
    if (trustSourceLabel) {
        if (const auto labelled = sourceResolutionTierHeight(formatNote))
            return *labelled;
    }
    // One missing side is taken from the other, so 0x720 is judged as 720x720; only when both are
    // missing is the result 0.
    if (width < 1)
        width = height;
    if (height < 1)
        height = width;
    if (width < 1 || height < 1)
        return 0;
    const int longSide = std::max(width, height);
    const int shortSide = std::min(width, height);
    // From here to 1440 either side is enough, so a wide 3840x1600 picture counts as 2160. Below
    // that only the short side decides: 1920x800 gives 720.
    if (longSide >= 7680 || shortSide >= 4320)
        return 4320;
    if (longSide >= 3840 || shortSide >= 2160)
        return 2160;
    if (longSide >= 2560 || shortSide >= 1440)
        return 1440;
    for (const int tier : {1080, 720, 480, 360}) {
        if (shortSide >= tier)
            return tier;
    }
    // Under 360 the short side itself is returned, which need not be a listed tier.
    return shortSide;
}

int deliveredResolutionTierHeight(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widened so that the multiplications below cannot overflow an int.
    const qint64 longSide = std::max(width, height);
    const qint64 shortSide = std::min(width, height);
    for (auto it = kTiers.rbegin(); it != kTiers.rend(); ++it) {
        const qint64 tier = *it;
        // Accepts 96% of the tier's height, or 96% of its 16:9 width, in whole numbers. For
        // 1920x800 at 1080 the height fails (80000 < 103680) but the width passes (1728000 >=
        // 1658880), so cropped bars do not lower the tier.
        if (shortSide * 100 >= tier * 96 || longSide * 900 >= tier * 1536)
            return int(tier);
    }
    return 0;
}

std::optional<QString> qualityLabelForDeliveredStream(const QString& label, int width, int height)
{
    static const QRegularExpression pattern(u"(?<![a-z0-9])(?:(\\d{3,4})\\s*p|([48])k)(?![a-z])"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(label);
    if (!match.hasMatch())
        return std::nullopt;
    const int claimed = match.capturedLength(1) > 0 ? match.captured(1).toInt()
                                                    : (match.captured(2) == "8"_L1 ? 4320 : 2160);
    if (!isResolutionTierHeight(claimed))
        return std::nullopt;
    const int delivered = deliveredResolutionTierHeight(width, height);
    // An unknown size, or a stream at or above the claim, needs no new label.
    if (delivered <= 0 || delivered >= claimed)
        return std::nullopt;
    QString result = label;
    // Only the matched part changes: "1080p60" delivered as 1280x720 becomes "720p60".
    result.replace(match.capturedStart(), match.capturedLength(), resolutionTierLabelForHeight(delivered));
    return result;
}

} // namespace korvel
