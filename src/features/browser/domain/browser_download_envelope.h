#pragma once

#include "core/utils/json.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel::browser {

enum class BrowserRecipeKind { direct, hls, dash, f4m, ytdlp, resolved };
enum class BrowserSelectionMode { video, audio };
enum class BrowserDownloadOperation { remux, transcode };
enum class BrowserTrimAccuracy { fast, exact };

struct BrowserDownloadTrim {
    qint64 startMs = 0;
    qint64 endMs = 0;
    BrowserTrimAccuracy accuracy = BrowserTrimAccuracy::fast;
};

struct BrowserDownloadSelection {
    BrowserSelectionMode mode = BrowserSelectionMode::video;
    QString container;
    BrowserDownloadOperation operation = BrowserDownloadOperation::remux;
    std::optional<QString> targetVideoCodec;
    std::optional<QString> targetAudioCodec;
    std::optional<BrowserDownloadTrim> trim;
};

// How the media is fetched, with what the browser observed of it.
struct BrowserDownloadRecipe {
    BrowserRecipeKind kind = BrowserRecipeKind::direct;
    QString sourceUrl;
    std::optional<QString> pageUrl;
    QString mimeType;
    // Lower-case names; only the safe request headers ever travel here.
    QMap<QString, QString> headers;
    std::optional<QString> videoFormatId;
    QStringList audioFormatIds;
    QStringList audioSourceUrls;
    std::optional<QString> audioLanguage;
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    std::optional<QString> audioMimeType;
    std::optional<QString> title;
    std::optional<QString> qualityLabel;
};

// The one description of a download request that the companion browser
// hands over. It is only ever built from JSON by the two constructors, which
// validate strictly: the first broken rule throws BrowserFormatError with its
// code, and nothing is repaired.
struct BrowserDownloadEnvelope {
    static constexpr int kDefaultHandoffVersion = 2;

    QString intentId;
    int handoffVersion = kDefaultHandoffVersion;
    QString analysisId;
    BrowserDownloadSelection selection;
    QStringList requiredDownloaderCapabilities;
    BrowserDownloadRecipe recipe;

    // An inbox request object, checked against the deep link's handoff id.
    static BrowserDownloadEnvelope fromInboxJson(const Json& inbox, const QString& handoffId);
    // The envelope's encoded text: its size is checked on the bytes, before
    // any parse, then the text is read within the JSON limits.
    static BrowserDownloadEnvelope fromBytes(const QByteArray& encoded, int handoffVersion = kDefaultHandoffVersion);
    // `encodedBytes`, when known, stands in for the measured size.
    static BrowserDownloadEnvelope fromJson(const Json& envelope, std::optional<qsizetype> encodedBytes = {},
                                            int handoffVersion = kDefaultHandoffVersion);
};

// YouTube's main domain, its subdomains and its short-link domain.
bool isYoutubeHost(const QString& host);

} // namespace korvel::browser
