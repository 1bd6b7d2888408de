/*
 * Tells which streams a yt-dlp format carries, turns an extractor name into a platform name, and
 * gives error types their text and their exception. The format tests rest on the codec fields
 * alone, where an absent value means unknown and the text "none" means that the stream is missing.
 * The exception prepares its texts while it is built, so reading them later does no work.
 */
#include "features/downloads/domain/extraction/ytdlp_records.h"

namespace korvel::ports {

namespace {
bool present(const std::optional<QString>& codec) { return codec.has_value(); }
bool isNone(const std::optional<QString>& codec) { return codec && *codec == QStringLiteral("none"); }
} // namespace

// A present vcodec decides alone: "none" gives true, whatever acodec says. Only when vcodec is
// absent does a real acodec count as proof, and with both absent the answer is false.
bool YtDlpFormat::isAudioOnly() const
{
    if (present(vcodec))
        return isNone(vcodec);
    return present(acodec) && !isNone(acodec);
}

// Mirrors isAudioOnly with the codecs swapped, so a format whose codecs are both "none" answers
// true to both.
bool YtDlpFormat::isVideoOnly() const
{
    if (present(acodec))
        return isNone(acodec);
    return present(vcodec) && !isNone(vcodec);
}

QString YtDlpVideoInfo::platformFromExtractor(const std::optional<QString>& extractor)
{
    if (!extractor || extractor->trimmed().isEmpty())
        return QStringLiteral("unknown");
    const QString lower = extractor->trimmed().toLower();
    static const QStringList known{QStringLiteral("youtube"),  QStringLiteral("tiktok"),
                                   QStringLiteral("instagram"), QStringLiteral("facebook"),
                                   QStringLiteral("twitter"),  QStringLiteral("reddit"),
                                   QStringLiteral("pinterest")};
    // Matches by substring, so "Youtube:tab" becomes "youtube"; the first listed site found wins.
    for (const QString& site : known) {
        if (lower.contains(site))
            return site;
    }
    // Compared whole, because a substring test for "x" would catch any name holding that letter.
    if (lower == QStringLiteral("x"))
        return QStringLiteral("twitter");
    return lower;
}

QString name(YtDlpErrorType type)
{
    // Indexed by the enum value, so the order must follow YtDlpErrorType: rateLimited is 7 and
    // reads the eighth entry.
    static const char* const names[] = {"notFound",
                                        "geoRestricted",
                                        "loginRequired",
                                        "ageRestricted",
                                        "formatNotAvailable",
                                        "networkError",
                                        "networkOffline",
                                        "rateLimited",
                                        "accessDenied",
                                        "contentUnavailable",
                                        "binaryNotFound",
                                        "binaryUnavailable",
                                        "postProcessingFailed",
                                        "timeout",
                                        "botWall",
                                        "circuitBreakerOpen",
                                        "jsRuntimeUnavailable",
                                        "potUnavailable",
                                        "browserContextRequired",
                                        "diskFull",
                                        "unknown"};
    return QString::fromLatin1(names[static_cast<int>(type)]);
}

YtDlpException::YtDlpException(YtDlpErrorType type, QString message, Json metadata)
    : m_type(type)
    , m_message(std::move(message))
    , m_metadata(metadata.is_object() ? std::move(metadata) : Json::object())
    , m_what(m_message.toStdString())
{
}

} // namespace korvel::ports
