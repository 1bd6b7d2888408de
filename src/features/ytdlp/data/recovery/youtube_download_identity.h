#pragma once

#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace korvel {

// One format of a YouTube download, as exactly as needed to tell whether a
// new run would fetch the same bytes.
struct YouTubeSelectedFormatIdentity {
    QString formatId;
    QString protocolFamily;
    QString extension;
    QString videoCodec;
    QString audioCodec;
    std::optional<qint64> height;
    std::optional<double> fps;
    std::optional<QString> language;
    std::optional<qint64> audioChannels;
    std::optional<qint64> exactBytes;
    std::optional<qint64> estimatedBytes;

    // A format object of yt-dlp's sidecar record.
    static std::optional<YouTubeSelectedFormatIdentity> tryParse(const Json& object);
    // The receipt form.
    static std::optional<YouTubeSelectedFormatIdentity> tryFromJson(const Json& object);
    Json toJson() const;
    bool isAppendCompatibleWith(const YouTubeSelectedFormatIdentity& other) const;
    bool operator==(const YouTubeSelectedFormatIdentity&) const = default;
};

// The fingerprint of what a YouTube download fetches: a partial download may
// only be continued by a run with an append-compatible identity.
struct YouTubeDownloadIdentity {
    static constexpr qint64 maxSidecarBytes = 1'048'576;
    static constexpr int maxRecordChars = 262'144;
    static constexpr int maxFormats = 32;

    QString videoId;
    QList<YouTubeSelectedFormatIdentity> formats;

    // Throws std::invalid_argument naming the bad argument.
    static QString sidecarFileName(int processAttemptIndex, const QString& recoveryChainId);
    static QCoro::Task<std::optional<YouTubeDownloadIdentity>> readLastValid(QString sidecarPath);
    static std::optional<YouTubeDownloadIdentity> tryParseRecord(const QString& line);
    static std::optional<YouTubeDownloadIdentity> tryFromJson(const Json& object);
    static QCoro::Task<bool> directoryDeclaresHls(QString directory);

    Json toJson() const;
    std::optional<QString> exactFormatSelector() const;
    std::optional<qint64> expectedTotalBytes() const;
    bool isAppendCompatibleWith(const YouTubeDownloadIdentity& other) const;
    bool operator==(const YouTubeDownloadIdentity&) const = default;
};

// Recovery chain ids: "^[A-Za-z0-9_-]{8,64}$".
bool isValidRecoveryChainId(const QString& id);

} // namespace korvel
