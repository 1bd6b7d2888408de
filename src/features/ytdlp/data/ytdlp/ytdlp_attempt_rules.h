#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"
#include "features/ytdlp/domain/youtube_http_recovery.h"

#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace korvel {

// "2.0.0-korvel.1" with the proof-of-origin token provider, else
// "yt-dlp:<version>:no-pot" ("unknown" for a version not known).
QString youtubeEngineRevision(bool usesPoTokenProvider, const std::optional<QString>& ytdlpVersion);

// The outcome of one YouTube attempt, for telemetry. Every named value may be absent.
struct YouTubeAttemptOutcome {
    // The attempt's telemetry fields (index, auth mode, clients, policy, key, transport).
    QVariantMap attempt;
    bool success = false;
    std::optional<QString> recoveryChainId;
    std::optional<QString> recoveryReason;
    std::optional<int> processAttemptIndex;
    std::optional<qint64> partialBytes;
    QStringList selectedFormatIdentity;
    std::optional<QString> engineRevision;
    std::optional<DownloadErrorCode> errorCode;
    std::optional<qint64> durationMs;
    QVariantMap analysis;
};

// The telemetry fields of one extraction attempt, the clients as a list.
QVariantMap extractionAttemptProperties(const YouTubeAttempt& attempt);

// Whether every value lies in its range, so the outcome may be recorded.
bool isRecordableOutcome(const YouTubeAttemptOutcome& outcome);
// The event's properties.
QVariantMap outcomeProperties(const YouTubeAttemptOutcome& outcome);

} // namespace korvel
