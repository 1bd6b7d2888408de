/*
 * Maps an exception or a tool's message to one DownloadErrorCode and answers separate questions
 * about signing in. classify looks at the exception type first and otherwise hands its text to
 * classifyMessage, which tries exact markers and then leaves the ordered phrase rules to
 * classifyNormalized. Two scans travel together: one of the whole lower-cased text and one with
 * paths and links blanked, so that an echoed file name does not pass for a failure. The first rule
 * that fits wins, so moving a rule can change results.
 */
#include "features/ytdlp/domain/download_error_classifier.h"

#include "core/utils/files/file_system_exception.h"
#include "features/ytdlp/domain/classifier_rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvel {

using Code = DownloadErrorCode;
using classifier::Hits;
using classifier::Rules;

namespace {

bool has(const Hits& hits, int id)
{
    return hits[size_t(id)];
}

struct NativePrefix {
    const char* token;
    Code code;
};

// Tried in this order; the first token that starts the message decides.
constexpr std::array<NativePrefix, 13> kNativePrefixes{{
    {"RESUME_TARGET_INVALID:", Code::pathNotFound},
    {"ONE_SHOT_POST_REPLAY_BLOCKED:", Code::browserContextRequired},
    {"HTTP_REDIRECT_LIMIT:", Code::contentUnavailable},
    {"HTTP_REDIRECT_INVALID:", Code::contentUnavailable},
    {"HTTP_410_GONE:", Code::videoNotFound},
    {"HTTP_429_ONE_SHOT_POST:", Code::browserContextRequired},
    {"HTTP_429_TOO_MANY_REQUESTS:", Code::rateLimited},
    {"HTTP_404_NOT_FOUND:", Code::videoNotFound},
    {"RANGE_MISMATCH:", Code::contentUnavailable},
    {"RANGE_NOT_HONORED:", Code::contentUnavailable},
    {"INVALID_MEDIA_RESPONSE:", Code::contentUnavailable},
    {"INCOMPLETE_RESPONSE:", Code::networkTimeout},
    {"ONE_SHOT_POST_STREAM_FAILED:", Code::browserContextRequired},
}};

// The markers must open the message in capitals. The table is tried before the general form
// because names such as "HTTP_404_NOT_FOUND:" do not fit the digits-and-colon pattern.
std::optional<Code> nativeFailure(const Rules& r, const QString& raw)
{
    for (const auto& prefix : kNativePrefixes)
        if (raw.startsWith(QLatin1String(prefix.token)))
            return prefix.code;
    if (!raw.startsWith(QLatin1String("HTTP_")))
        return std::nullopt;
    const auto match = r.nativeHttpStatusPrefix.match(raw);
    if (!match.hasMatch())
        return std::nullopt;
    const int status = match.captured(1).toInt();
    if (status == 401 || status == 403)
        return Code::accessDenied;
    if (status == 404 || status == 410)
        return Code::videoNotFound;
    if (status == 429)
        return Code::rateLimited;
    // What is left: 302 and 416 give contentUnavailable, 503 gives serverError.
    return status < 500 ? Code::contentUnavailable : Code::serverError;
}

// The words inside the parentheses outrank the number, which is looked up in the Windows table
// only. For "(os error: no space left on device, errno = 28)" the words give diskFull; 28 is not
// in that table and would give nothing.
std::optional<Code> runtimeOsError(const Rules& r, const QString& normalized, const Hits& hits)
{
    if (!has(hits, r.gateRuntimeOsError))
        return std::nullopt;
    const auto match = r.runtimeOsError.match(normalized);
    if (!match.hasMatch())
        return std::nullopt;
    // Scans the captured words alone, so phrases elsewhere in the message cannot decide.
    const Hits message = r.scanner.scan(match.captured(1));
    if (r.permission.any(message))
        return Code::permissionDenied;
    if (r.path.any(message))
        return Code::pathNotFound;
    if (r.diskFull.any(message))
        return Code::diskFull;
    if (match.hasCaptured(2))
        return DownloadErrorClassifier::fileSystemErrorCodeFor(match.captured(2).toInt(), true);
    return std::nullopt;
}

bool matchesTimeout(const Rules& r, const QString& normalized, const Hits& hits)
{
    if (has(hits, r.gateTimeout) && r.timeoutFlag.match(normalized).hasMatch()) {
        // An echoed option such as --socket-timeout says nothing about the failure.
        QString blanked = normalized;
        blanked.replace(r.timeoutFlag, QStringLiteral(" "));
        // "--socket-timeout 30: connection refused" holds no timeout phrase once the option is
        // blanked, so this returns false and connectionLost gets its turn.
        const Hits rest = r.scanner.scan(blanked);
        return (has(rest, r.gate10060) && r.wsaTimedOut.match(blanked).hasMatch()) || r.timeoutPhrases.any(rest);
    }
    return (has(hits, r.gate10060) && r.wsaTimedOut.match(normalized).hasMatch()) || r.timeoutPhrases.any(hits);
}

// The "50" gate only admits the patterns; 503 needs a gateway word as well, so a size of 503 bytes
// alone is ignored.
bool matchesServerError(const Rules& r, const QString& normalized, const Hits& hits)
{
    if (has(hits, r.gate500)) {
        if (r.standalone500Phrase.match(normalized).hasMatch())
            return true;
        if (r.gatewayWords.any(hits) && r.standaloneGatewayStatus.match(normalized).hasMatch())
            return true;
    }
    return r.serverPhrases.any(hits);
}

bool matchesAccessDenied(const Rules& r, const QString& normalized, const Hits& hits)
{
    if (has(hits, r.gate403) && r.accessWords.any(hits) && r.standalone403.match(normalized).hasMatch())
        return true;
    // Without a number, "http" and "forbidden" must both be there.
    return has(hits, r.http) && has(hits, r.forbidden);
}

bool matchesWsa(const Rules& r, const QRegularExpression& pattern, const QString& normalized, const Hits& hits)
{
    return (has(hits, r.gateWinError) || has(hits, r.gateOsError)) && pattern.match(normalized).hasMatch();
}

// Steps that read the normalized text, in rule order.
Code classifyNormalized(const Rules& r, const QString& normalized, const Hits& hits, const Hits& lower)
{
    if (r.circuitBreaker.any(hits))
        return Code::circuitBreakerOpen;
    if (const auto code = runtimeOsError(r, normalized, hits))
        return *code;
    if (r.diskFull.any(hits))
        return Code::diskFull;
    if (classifier::youTubeSessionExpired(r, lower))
        return Code::loginRequired;
    if (has(hits, r.youtubeTag) && classifier::ambiguousYoutubeUnavailable(r, lower))
        return Code::serverError;
    if (r.jsRuntime.any(hits))
        return Code::jsRuntimeUnavailable;
    if (r.cookieDb.any(hits))
        return Code::cookieDbLocked;
    // This precedes signIn, since "sign in to confirm you're not a bot" contains phrases of both.
    if (has(hits, r.notABot) || classifier::tikTokTransientExtractorError(r, hits))
        return Code::botWall;
    if (r.sslErrors.any(hits))
        return Code::sslError;
    if (has(hits, r.processException) && (has(hits, r.ytdlpDash) || has(hits, r.ytdlpUnderscore)))
        return Code::ytdlpBinaryMissing;
    // Must precede offline, which lists "socketexception" and would claim "socketexception: errno
    // = 110" as networkOffline.
    if (has(hits, r.gateSocketException) && has(hits, r.gateErrno) && r.socketTimeoutErrno.match(normalized).hasMatch())
        return Code::networkTimeout;
    if (matchesTimeout(r, normalized, hits))
        return Code::networkTimeout;
    if (r.connectionLost.any(hits))
        return Code::connectionRefused;
    if (has(hits, r.gate10061) && r.wsaConnectionRefused.match(normalized).hasMatch())
        return Code::connectionRefused;
    if (matchesWsa(r, r.wsaConnectionLost, normalized, hits))
        return Code::connectionRefused;
    if (r.offline.any(hits) || matchesWsa(r, r.wsaNetworkDown, normalized, hits))
        return Code::networkOffline;
    if (has(hits, r.bytesRead) && has(hits, r.moreExpected) && has(hits, r.givingUpAfter))
        return Code::networkTimeout;
    if (has(hits, r.pageReload) || matchesServerError(r, normalized, hits))
        return Code::serverError;
    if (r.rateLimit.any(hits))
        return Code::rateLimited;
    if (r.membership.any(hits))
        return Code::membershipRequired;
    if (has(hits, r.loginRequiredColon))
        return Code::loginRequired;
    if (matchesAccessDenied(r, normalized, hits))
        return Code::accessDenied;
    if (has(hits, r.facebook) && has(hits, r.cannotParseData) && r.facebookAuth.any(hits))
        return Code::loginRequired;
    // "sign in to confirm your age" also holds a signIn phrase, so the age test has to come first.
    if (r.ageGate.any(hits))
        return Code::ageRestricted;
    if (r.signIn.any(hits))
        return Code::loginRequired;
    if (r.geo.any(hits))
        return Code::geoRestricted;
    if (r.unavailable.any(hits) || (has(hits, r.gateDrm) && r.drmWord.match(normalized).hasMatch()))
        return Code::contentUnavailable;
    if (r.formatMissing.any(hits))
        return Code::formatUnavailable;
    if (r.notFound.any(hits))
        return Code::videoNotFound;
    if (has(hits, r.unableToExtract))
        return Code::extractorOutdated;
    // The process runner's capture-limit failure holds arbitrary captured text.
    if (has(hits, r.captureLimit))
        return Code::unknown;
    if (r.ytdlpMissing.any(hits) || (has(hits, r.decompression) && has(hits, r.failedToExtract)))
        return Code::ytdlpBinaryMissing;
    if (r.execFormat.any(hits))
        return Code::binaryNotAvailable;
    if (r.permission.any(hits))
        return Code::permissionDenied;
    if (r.path.any(hits))
        return Code::pathNotFound;
    // Last of the phrase lists, so a postprocessing error caused by a full disk or a denied write
    // is reported by its cause.
    if (r.ffmpeg.any(hits))
        return Code::ffmpegError;
    // Bare error numbers are consulted only when no phrase has decided.
    return classifier::fileSystemCodeFromText(r, normalized, hits).value_or(Code::unknown);
}

// For the public predicates: they read the whole text, with paths and links left in.
Hits lowerHits(const QString& text)
{
    return Rules::get().scanner.scan(classifier::lowerCased(text));
}

} // namespace

DownloadErrorCode DownloadErrorClassifier::classify(const std::exception& error)
{
    // A listed code settles it without the text; an unlisted one falls through to what().
    if (const auto* fileError = dynamic_cast<const FileSystemException*>(&error))
        if (const auto code = fileSystemErrorCodeFor(fileError->osError().code, true))
            return *code;
    return classifyMessage(QString::fromUtf8(error.what()));
}

DownloadErrorCode DownloadErrorClassifier::classify(const std::exception_ptr& error)
{
    try {
        // Rethrowing gives access to the exception's type. A null pointer skips it and, like a
        // thrown object not derived from std::exception, ends up at errorText.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return classify(e);
    } catch (...) {
    }
    return classifyMessage(errorText(error));
}

DownloadErrorCode DownloadErrorClassifier::classifyMessage(const QString& raw)
{
    const Rules& r = Rules::get();
    const QString lower = classifier::lowerCased(raw);
    // Every phrase test reads one scan; the rare texts that echo a path or a
    // link are scanned again once those are blanked.
    const Hits lowerOnly = r.scanner.scan(lower);
    // The gate is the lower-cased form; the raw check then insists on capitals.
    if (has(lowerOnly, r.gatePotToken) && raw.contains(QLatin1String("YOUTUBE_POT_UNAVAILABLE:")))
        return Code::potUnavailable;
    const QString normalized = classifier::withoutEchoedText(r, lower, lowerOnly);
    // Equal text means equal hits, so a message with nothing blanked costs a single scan.
    const Hits hits = normalized == lower ? lowerOnly : r.scanner.scan(normalized);

    if (classifier::potRequiredWithoutProvider(r, lowerOnly))
        return Code::potUnavailable;
    if (has(lowerOnly, r.gateExitCode) && r.mediaProcessFailure.match(raw).hasMatch())
        return Code::ffmpegError;
    // Kept apart from the table in nativeFailure because the rest of the text matters: with
    // "members-only" in it the code is membershipRequired.
    if (raw.startsWith(QLatin1String("HTTP_403_FORBIDDEN:")))
        return r.membership.any(lowerOnly) ? Code::membershipRequired : Code::accessDenied;
    if (const auto code = nativeFailure(r, raw))
        return *code;
    return classifyNormalized(r, normalized, hits, lowerOnly);
}

// Looks at error numbers only; "permission denied" without a number gives nothing. Paths are not
// blanked here.
std::optional<DownloadErrorCode> DownloadErrorClassifier::fileSystemCodeFromMessage(const QString& text)
{
    const Rules& r = Rules::get();
    const QString lower = classifier::lowerCased(text);
    return classifier::fileSystemCodeFromText(r, lower, r.scanner.scan(lower));
}

// The same number can differ by platform: 13 is permissionDenied only outside Windows, 32 only on
// Windows. An unset platform uses the Windows table, and an unlisted number gives an empty result.
std::optional<DownloadErrorCode> DownloadErrorClassifier::fileSystemErrorCodeFor(std::optional<int> code,
                                                                                 std::optional<bool> windows)
{
    if (!code)
        return std::nullopt;
    const auto in = [&](std::initializer_list<int> set) {
        return std::find(set.begin(), set.end(), *code) != set.end();
    };
    if (windows.value_or(true)) {
        if (in({5, 19, 32, 33}))
            return Code::permissionDenied;
        if (in({2, 3, 123, 206}))
            return Code::pathNotFound;
        if (in({112, 39}))
            return Code::diskFull;
        return std::nullopt;
    }
    if (in({1, 13, 30}))
        return Code::permissionDenied;
    if (in({2, 20, 36, 63}))
        return Code::pathNotFound;
    if (in({28, 69, 122}))
        return Code::diskFull;
    return std::nullopt;
}

bool DownloadErrorClassifier::isYouTubeSessionExpired(const QString& message)
{
    return classifier::youTubeSessionExpired(Rules::get(), lowerHits(message));
}

// Can be true when classify answers otherwise: "connection reset" beside "members-only" is
// classified as connectionRefused.
bool DownloadErrorClassifier::isMembershipRequired(const QString& message)
{
    return Rules::get().membership.any(lowerHits(message));
}

bool DownloadErrorClassifier::isPotRequiredWithoutProvider(const QString& message)
{
    return classifier::potRequiredWithoutProvider(Rules::get(), lowerHits(message));
}

bool DownloadErrorClassifier::isAmbiguousYoutubeUnavailable(const QString& message)
{
    return classifier::ambiguousYoutubeUnavailable(Rules::get(), lowerHits(message));
}

// Differs from shouldOfferLogin in that botWall counts too. The message is read only if the code
// alone does not decide.
bool DownloadErrorClassifier::offersSignInButton(DownloadErrorCode code, const QString& message, bool signInAvailable)
{
    if (!signInAvailable)
        return false;
    if (code == Code::loginRequired || code == Code::botWall)
        return true;
    return classifier::ambiguousAuthWall(Rules::get(), code, lowerHits(message));
}

bool DownloadErrorClassifier::shouldOfferLogin(DownloadErrorCode code, const QString& message, bool signInAvailable)
{
    if (!signInAvailable)
        return false;
    if (code == Code::loginRequired)
        return true;
    return classifier::ambiguousAuthWall(Rules::get(), code, lowerHits(message));
}

// Passing true leaves out whether sign-in is available, so the result concerns the failure only;
// cookieDbLocked counts here but not in the two functions above.
bool DownloadErrorClassifier::isAuthResolvableAfterLogin(DownloadErrorCode code, const QString& message)
{
    if (code == Code::loginRequired || code == Code::cookieDbLocked)
        return true;
    return offersSignInButton(code, message, true);
}

} // namespace korvel
