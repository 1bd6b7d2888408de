#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/ytdlp/domain/phrase_scanner.h"

#include <QRegularExpression>
#include <initializer_list>
#include <vector>

namespace korvel::classifier {

using Hits = PhraseScanner::Hits;

// Phrases of one rule, as ids of the shared scanner.
struct PhraseList {
    std::vector<int> ids;
    bool any(const Hits& hits) const;
};

// Every phrase and pattern of the classifier, built once on first use.
struct Rules {
    PhraseScanner scanner;

    PhraseList diskFull, permission, path, membership;
    PhraseList circuitBreaker, jsRuntime, cookieDb, sslErrors, connectionLost, offline, rateLimit, ageGate,
        signIn, geo, unavailable, formatMissing, notFound, ytdlpMissing, execFormat, ffmpeg, timeoutPhrases,
        facebookAuth, ambiguousExclusions, serverPhrases, accessWords, gatewayWords;

    int poToken, notProvided, requestedFormatNotAvailable;
    int sessionExpiredToken, accountCookiesInvalid, youtube, cookiesNoLongerValid, rotatedInBrowser;
    int youtubeTag, thisVideoNotAvailable, notABot, tiktok, tiktokUnexpected, tiktokRehydration;
    int processException, ytdlpDash, ytdlpUnderscore, bytesRead, moreExpected, givingUpAfter;
    int pageReload, loginRequiredColon, facebook, cannotParseData, unableToExtract, captureLimit;
    int decompression, failedToExtract, unableToExtractVideoData, unableToExtractData, http, forbidden;
    // Literals a pattern cannot match without; the pattern runs only when its gate is present.
    int gatePotToken, gateExitCode, gateEchoedPath, gateEchoedDest, gateEchoedUrl;
    int gateRuntimeOsError, gateWinError, gatePythonErrno, gateEngineOsError, gateOsError, gateErrno,
        gateSocketException, gateTimeout, gate10060, gate10061, gate403, gate500, gateDrm;

    QRegularExpression mediaProcessFailure, nativeHttpStatusPrefix, echoedPathBeforeOsError, echoedPath,
        echoedUrl, runtimeOsError, winError, pythonErrno, engineOsError, runtimeErrno, socketTimeoutErrno,
        timeoutFlag, wsaTimedOut, wsaConnectionRefused, wsaConnectionLost, wsaNetworkDown, standalone403,
        standaloneGatewayStatus, standalone500Phrase, drmWord, url, quotedPath, ffmpegProgressLine;

    static const Rules& get();

private:
    Rules();
    PhraseList list(std::initializer_list<const char*> phrases);
    int one(const char* phrase);
};

// The predicates shared by the ordered rules and the public questions.
bool potRequiredWithoutProvider(const Rules& r, const Hits& lower);
bool youTubeSessionExpired(const Rules& r, const Hits& lower);
bool ambiguousYoutubeUnavailable(const Rules& r, const Hits& lower);
bool tikTokTransientExtractorError(const Rules& r, const Hits& hits);
bool ambiguousAuthWall(const Rules& r, DownloadErrorCode code, const Hits& lower);

// Lower case; plain ASCII text, most tool output, takes a fast path.
QString lowerCased(const QString& text);

// The text lower-cased with echoed paths and links replaced.
QString withoutEchoedText(const Rules& r, const QString& lower, const Hits& lowerHits);
std::optional<DownloadErrorCode> fileSystemCodeFromText(const Rules& r, const QString& normalized, const Hits& hits);

} // namespace korvel::classifier
