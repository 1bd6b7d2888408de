#include "features/download_runtime/domain/orchestration/ytdlp_completion_rules.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/format/resolution_label.h"

#include <QRegularExpression>

namespace korvel::YtdlpCompletionRules {

std::optional<FinalExtensionMismatch> finalExtensionMismatch(const std::optional<QString>& audioFormat,
                                                             bool extractAudio, const QString& outputPath,
                                                             const std::optional<QString>& videoFormat) {
    const auto& format = extractAudio ? audioFormat : videoFormat;
    const QString expected = format.value_or(QString()).trimmed().toLower();
    if (expected.isEmpty() || expected == QLatin1String("auto") || expected == QLatin1String("best")) {
        return std::nullopt;
    }
    const QString actual = FileUtils::getExtension(outputPath).mid(1);
    if (actual == expected) {
        return std::nullopt;
    }
    return FinalExtensionMismatch{expected, actual};
}

std::optional<QString> deliveredVideoQualityLabel(std::optional<int> hlsHeight,
                                                  std::optional<int> deliveredHeight,
                                                  std::optional<int> deliveredWidth,
                                                  const std::optional<QString>& label) {
    const QString l = label ? label->trimmed() : QString();
    if (hlsHeight && *hlsHeight > 0) {
        static const QRegularExpression tier(QStringLiteral("(\\d{3,4})(\\s*p(?:\\d{2,3})?\\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto match = tier.match(l);
        if (!match.hasMatch() || match.captured(1).toInt() == *hlsHeight) {
            return std::nullopt;
        }
        QString out = l;
        out.replace(match.capturedStart(), match.capturedLength(),
                    QString::number(*hlsHeight) + match.captured(2));
        return out;
    }
    if (!deliveredWidth || !deliveredHeight) {
        return std::nullopt;
    }
    return qualityLabelForDeliveredStream(l, *deliveredWidth, *deliveredHeight);
}

QString hlsFallbackLabel(std::optional<int> actualHeight) {
    return actualHeight ? QStringLiteral("%1p (HLS fallback)").arg(*actualHeight)
                        : QStringLiteral("HLS fallback");
}

} // namespace korvel::YtdlpCompletionRules
