/*
 * Renders a VideoPreview as a one-line text for reading and as a JSON object that keeps its
 * fields. Optional texts that are absent become the word "null" in the first and a real JSON null
 * in the second.
 */
#include "features/download_model/domain/entities/video_preview.h"

namespace korvel {
namespace {
Json optionalJson(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); }
} // namespace

QString VideoPreview::toString() const
{
    // The thumbnail shows only as present or not; its address is left out.
    return QStringLiteral("VideoPreview(") + korvel::name(platform) + QStringLiteral("/UrlType.")
        + korvel::toString(urlType) + QStringLiteral(", id=") + itemId.value_or(QStringLiteral("null"))
        + QStringLiteral(", title=") + title.value_or(QStringLiteral("null")) + QStringLiteral(", thumb=")
        + (thumbnailUrl ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", fetched=")
        + (hasFetchedMetadata ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

Json VideoPreview::toJson() const
{
    // Every key is written even when its value is absent, so a reader meets null rather than a
    // missing key.
    Json json = Json::object();
    json["rawUrl"] = rawUrl.toStdString();
    json["platform"] = korvel::name(platform).toStdString();
    json["urlType"] = korvel::toString(urlType).toStdString();
    json["itemId"] = optionalJson(itemId);
    json["title"] = optionalJson(title);
    json["uploader"] = optionalJson(uploader);
    json["thumbnailUrl"] = optionalJson(thumbnailUrl);
    json["startTimestampMicros"] = startTimestamp ? Json(static_cast<qint64>(startTimestamp->count())) : Json(nullptr);
    json["playlistId"] = optionalJson(playlistId);
    json["hasFetchedMetadata"] = hasFetchedMetadata;
    return json;
}

} // namespace korvel
