/*
 * Writes a YouTubeExtractionReceipt to JSON and reads it back under strict checks. Reading is all
 * or nothing: a missing key, a wrong type, an unknown name or a value out of range yields nullopt,
 * not a receipt patched with defaults. The names written by toString and wireValue are the ones
 * the reader compares against, so both directions change together.
 */
#include "features/download_model/domain/entities/youtube_extraction_receipt.h"

#include <limits>

namespace korvel {

QString toString(YouTubeAuthMode mode)
{
    return mode == YouTubeAuthMode::anonymous ? QStringLiteral("anonymous") : QStringLiteral("authenticated");
}

QString toString(YouTubeTransport transport)
{
    return transport == YouTubeTransport::direct ? QStringLiteral("direct") : QStringLiteral("hls");
}

QString wireValue(YouTubePolicySource source)
{
    // Without a default case, a compiler can warn when a new source has no name here. The return
    // below serves values outside the enumerators.
    switch (source) {
    case YouTubePolicySource::builtin:
        return QStringLiteral("builtin");
    case YouTubePolicySource::remoteFresh:
        return QStringLiteral("remote_fresh");
    case YouTubePolicySource::remoteStale:
        return QStringLiteral("remote_stale");
    }
    return QStringLiteral("builtin");
}

std::optional<YouTubePolicySource> YouTubePolicySourceX::tryParse(const QString& text)
{
    // Comparing against wireValue spares a second list of names. The match is exact and
    // case-sensitive, and a new source must be added to this list to be readable.
    for (const auto source :
         {YouTubePolicySource::remoteFresh, YouTubePolicySource::remoteStale, YouTubePolicySource::builtin}) {
        if (wireValue(source) == text)
            return source;
    }
    return std::nullopt;
}

Json YouTubeExtractionReceipt::toJson() const
{
    Json json = Json::object();
    json["authMode"] = toString(authMode).toStdString();
    json["executionKey"] = executionKey.toStdString();
    json["policyRevision"] = policyRevision;
    json["policySource"] = wireValue(policySource).toStdString();
    return json;
}

std::optional<YouTubeExtractionReceipt> YouTubeExtractionReceipt::tryFromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto mode = value.find("authMode");
    const auto key = value.find("executionKey");
    const auto revisionIt = value.find("policyRevision");
    // A JSON integer is a number written without a fraction part.
    const std::optional<qint64> revision = revisionIt != value.end() && revisionIt->is_number_integer()
                                               ? std::optional<qint64>(revisionIt->get<qint64>())
                                               : std::nullopt;
    const auto source = value.find("policySource");
    // Each iterator is checked against end() before it is used, and revision before it is
    // dereferenced. The upper bound keeps the later narrowing to int lossless: 2147483647 passes,
    // while 2147483648, 0 and 3.0 are refused.
    if (mode == value.end() || !mode->is_string() || key == value.end() || !key->is_string() || !revision ||
        *revision < 1 || *revision > std::numeric_limits<int>::max() || source == value.end() || !source->is_string())
        return std::nullopt;
    YouTubeExtractionReceipt receipt;
    const QString modeName = QString::fromStdString(mode->get<std::string>());
    if (modeName == toString(YouTubeAuthMode::anonymous))
        receipt.authMode = YouTubeAuthMode::anonymous;
    else if (modeName == toString(YouTubeAuthMode::authenticated))
        receipt.authMode = YouTubeAuthMode::authenticated;
    else
        return std::nullopt;
    receipt.executionKey = QString::fromStdString(key->get<std::string>());
    const auto parsedSource = YouTubePolicySourceX::tryParse(QString::fromStdString(source->get<std::string>()));
    // An empty key is refused just like an unknown policy source.
    if (receipt.executionKey.isEmpty() || !parsedSource)
        return std::nullopt;
    receipt.policyRevision = int(*revision);
    receipt.policySource = *parsedSource;
    return receipt;
}

} // namespace korvel
