#include "features/ytdlp/domain/telemetry_metadata_keys.h"

#include <QRegularExpression>
#include <array>

namespace korvel::TelemetryMetadataKeys {

namespace {

std::optional<int> statusIn(const QString& lower) {
    static const std::array<QRegularExpression, 3> patterns{
        QRegularExpression(QStringLiteral("http_(\\d{3})_")),
        QRegularExpression(QStringLiteral("http\\s*error\\s+(\\d{3})")),
        QRegularExpression(QStringLiteral("status(?:\\s*code)?\\s+(\\d{3})")),
    };
    for (const QRegularExpression& pattern : patterns) {
        const auto match = pattern.match(lower);
        if (match.hasMatch()) {
            bool ok = false;
            const int status = match.captured(1).toInt(&ok);
            if (ok)
                return status;
        }
    }
    return std::nullopt;
}

bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
    for (const char* needle : needles)
        if (text.contains(QLatin1String(needle)))
            return true;
    return false;
}

} // namespace

std::optional<QString> extractFormatProtocol(const QString& text) {
    const QString lower = text.toLower();
    if (containsAny(lower, {"http_dash_segments", "dash segment", "dash manifest"}))
        return QStringLiteral("http_dash_segments");
    if (lower.contains(QLatin1String("m3u8_native")))
        return QStringLiteral("m3u8_native");
    if (containsAny(lower, {".m3u8", "hls manifest"}))
        return QStringLiteral("m3u8");
    if (containsAny(lower, {"rtmp://", "rtmp "}))
        return QStringLiteral("rtmp");
    if (containsAny(lower, {"rtsp://", "rtsp "}))
        return QStringLiteral("rtsp");
    if (statusIn(lower))
        return lower.contains(QLatin1String("https")) ? QStringLiteral("https") : QStringLiteral("http");
    return std::nullopt;
}

std::optional<int> extractHttpStatusCode(const QString& text) {
    return statusIn(text.toLower());
}

} // namespace korvel::TelemetryMetadataKeys
