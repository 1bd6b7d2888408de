/*
 * Holds the phrases and patterns by which tool output is classified, and the helpers that prepare
 * a text for them. A text is lower-cased and scanned once; the resulting Hits has a flag per
 * phrase id, which the lists, gates and predicates read without searching the text again.
 * withoutEchoedText blanks paths and links that could hold such phrases by chance, and a changed
 * text then needs a scan of its own. Several patterns sit behind gate phrases, so they run only on
 * texts that could match.
 */
#include "features/ytdlp/domain/classifier_rules.h"

#include "features/ytdlp/domain/download_error_classifier.h"

#include <cstring>

namespace korvel::classifier {

namespace {

// optimize compiles the pattern here, so the cost falls on building the rules and not on the first
// match. A malformed pattern does not throw; it simply matches nothing.
QRegularExpression compiled(const char* pattern)
{
    QRegularExpression re(QString::fromUtf8(pattern));
    re.optimize();
    return re;
}

} // namespace

// An empty list gives false. Ids are used unchecked as indexes, so the hits must come from the
// scanner that issued them.
bool PhraseList::any(const Hits& hits) const
{
    for (const int id : ids)
        if (hits[size_t(id)])
            return true;
    return false;
}

int Rules::one(const char* phrase)
{
    return scanner.add(phrase);
}

PhraseList Rules::list(std::initializer_list<const char*> phrases)
{
    PhraseList result;
    for (const char* phrase : phrases)
        result.ids.push_back(scanner.add(phrase));
    return result;
}

const Rules& Rules::get()
{
    // C++ initialises a function-local static once, and threads that arrive meanwhile wait for it;
    // afterwards the rules are read-only.
    static const Rules rules;
    return rules;
}

// Phrases are written in lower case because the texts scanned for them are lower-cased. Lists may
// overlap, and the order of tests in classifyNormalized then decides, not the order in this
// constructor.
Rules::Rules()
{
    diskFull = list({"no space left", "disk full", "enospc", "not enough disk space", "not enough space"});
    permission = list({"permission denied", "eacces", "access denied", "access is denied", "operation not permitted",
                       "no write permission to the destination folder"});
    path = list({"no such file or directory", "path not found", "directory does not exist", "directory not found",
                 "destination folder is missing", "path is too long", "path too long", "filename too long",
                 "file name too long", "filename or extension is too long", "enametoolong"});
    membership = list({"available to this channel's members", "available to members of this channel",
                       "this video is available to members", "members-only", "members only",
                       "join this channel to get access", "requires channel membership",
                       "channel membership required"});
    circuitBreaker = list({"circuit breaker open", "circuit breaker half-open"});
    jsRuntime = list({"n challenge solving failed", "signature solving failed", "external javascript runtime",
                      "no usable javascript runtime", "could not find any usable javascript", "jsruntimeunavailable",
                      "requires the javascript runtime"});
    cookieDb = list({"could not copy chrome cookie database", "could not copy edge cookie database",
                     "could not copy brave cookie database", "could not copy vivaldi cookie database",
                     "could not copy opera cookie database", "could not copy chromium cookie database",
                     "could not copy firefox cookie database", "could not copy safari cookie database",
                     "could not copy cookie database", "unsupported browser", "unable to load cookies from",
                     "failed to decrypt with dpapi", "failed to decrypt cookie", "failed to decrypt cookies",
                     "cryptunprotectdata", "no such table: meta"});
    sslErrors = list({"certificate_verify_failed", "handshakeexception", "decryption_failed_or_bad_record_mac",
                      "bad record mac", "bad certificate", "tlsexception", "ssl error", "certificate has expired",
                      "unable to get local issuer certificate", "eof occurred in violation of protocol",
                      "unexpected_eof_while_reading"});
    connectionLost = list({"connection refused", "connection reset", "connectionreseterror",
                           "connectionabortederror", "remotedisconnected", "error sending request",
                           "request or response body error", "error decoding response body", "connection aborted",
                           "remote end closed connection", "connection closed", "dns resolution", "dns lookup",
                           "getaddrinfo", "nodename nor servname provided", "name or service not known",
                           "temporary failure in name resolution", "econnrefused", "econnreset",
                           "wsaeconnrefused"});
    offline = list({"socketexception", "networkexception", "no internet", "network is unreachable",
                    "no address associated", "failed host lookup", "network error"});
    rateLimit = list({"too many requests", "http error 429", "status 429", "rate limit", "rate-limit", "throttl",
                      "please wait a few minutes"});
    ageGate = list({"age restrict", "age-restrict", "age gate", "age verification", "confirm your age"});
    signIn = list({"login required", "no usable login session", "log in for access", "please log in", "sign in",
                   "authentication", "private video", "cookies are needed",
                   "fresh cookies (not necessarily logged in) are needed", "use --cookies-from-browser",
                   "use --cookies", "use cookies", "pass cookies", "does not look like a netscape format cookies file",
                   "could not find opera cookies database", "could not find chrome cookies database",
                   "could not find firefox cookies database", "could not find browser cookies database", "premium",
                   "requires payment", "requires a subscription", "subscriber only", "checkpoint required"});
    geo = list({"geo restrict", "geo-restrict", "available in your country", "geographically restricted",
                "blocked in your"});
    unavailable = list({"this live event will begin", "premieres in", "premiere will begin",
                        "live stream recording is not available", "copyright", "dmca", "terms of service",
                        "community guidelines", "content is not available", "removed by the uploader", "taken down",
                        "is unavailable", "has been removed", "drm protected", "has been terminated",
                        "account terminated", "no downloadable content", "no files were downloaded"});
    formatMissing = list({"requested format", "format not available", "format is not available",
                          "no video formats found", "restricted low-quality"});
    notFound = list({"http error 404", "http error 410", "video unavailable", "not a valid url", "is not a valid url",
                     "video not found", "page not found", "this video has been removed",
                     "this video is no longer available", "unsupported url", "content not found"});
    // "no such file or directory: yt-dlp" also contains a phrase of the path list; it yields
    // ytdlpBinaryMissing because this list is tested first.
    ytdlpMissing = list({"contained_process_spawn_failed", "yt-dlp not found", "yt-dlp binary",
                         "no such file or directory: yt-dlp", "cannot find yt-dlp", "failed to execute yt-dlp",
                         "[pyi-", "pyi_rth_"});
    execFormat = list({"exec format error", "bad cpu type", "cannot execute binary file"});
    ffmpeg = list({"postprocessor", "postprocessing", "post-processing", "ffmpegerror", "ffmpeg not found",
                   "ffmpeg error", "ffmpeg: error", "ffmpeg or avconv", "ffmpeg process", "merging formats",
                   "merge exceeded", "ffmpeg merge", "conversion failed", "recode to ", "ffprobe is required",
                   "interrupted during conversion"});
    // The last four phrases are Chinese, Japanese and Korean wordings of a timeout. A text that
    // holds them leaves the ASCII fast path of lowerCased for toLower, which does not alter these
    // characters.
    timeoutPhrases = list({"timeoutexception", "timed out", "timeout", "connection timed out",
                           "interrupted the download before it finished", "wsaetimedout", "信号灯超时", "信號燈逾時",
                           "セマフォがタイムアウトしました", "세마포 시간이 초과되었습니다"});
    facebookAuth = list({"login required", "please log in", "use --cookies", "cookies are needed", "sign in",
                         "login_required", "checkpoint", "access denied", "session has expired", "session expired"});
    // Words that give a definite reason; one of them stops "this video is not available" from
    // counting as ambiguous.
    ambiguousExclusions = list({"video unavailable", "removed", "deleted", "private", "copyright", "country",
                                "region", "no longer available"});
    serverPhrases = list({"internal server error", "bad gateway", "service unavailable", "conflicting range",
                          "downloaded file is empty", "requested range not satisfiable"});
    accessWords = list({"http", "forbidden", "status", "error"});
    gatewayWords = list({"http", "server", "status", "error"});

    poToken = one("po token");
    notProvided = one("not provided");
    requestedFormatNotAvailable = one("requested format is not available");
    sessionExpiredToken = one("youtube_session_expired:");
    accountCookiesInvalid = one("youtube account cookies are no longer valid");
    youtube = one("youtube");
    cookiesNoLongerValid = one("cookies are no longer valid");
    rotatedInBrowser = one("rotated in the browser");
    youtubeTag = one("[youtube]");
    thisVideoNotAvailable = one("this video is not available");
    notABot = one("not a bot");
    tiktok = one("tiktok");
    tiktokUnexpected = one("unexpected response from webpage request");
    tiktokRehydration = one("unable to extract universal data for rehydration");
    processException = one("processexception");
    ytdlpDash = one("yt-dlp");
    ytdlpUnderscore = one("yt_dlp");
    bytesRead = one("bytes read");
    moreExpected = one("more expected");
    givingUpAfter = one("giving up after");
    pageReload = one("page needs to be reloaded");
    loginRequiredColon = one("login required:");
    facebook = one("facebook");
    cannotParseData = one("cannot parse data");
    unableToExtract = one("unable to extract");
    captureLimit = one("-byte capture limit");
    decompression = one("decompression resulted in return code");
    failedToExtract = one("failed to extract");
    unableToExtractVideoData = one("unable to extract video data");
    unableToExtractData = one("unable to extract data");
    http = one("http");
    forbidden = one("forbidden");

    // A gate must be contained in each text its pattern can match, otherwise the pattern is
    // silently skipped. Leading spaces, brackets and colons belong to the literal: "(os error:"
    // and "(os error " open different gates.
    gatePotToken = one("youtube_pot_unavailable:");
    gateExitCode = one(" (exit ");
    gateEchoedPath = one("path = '");
    gateEchoedDest = one("dest = '");
    gateEchoedUrl = one("://");
    gateRuntimeOsError = one("(os error:");
    gateWinError = one("[winerror");
    gatePythonErrno = one("[errno");
    gateEngineOsError = one("(os error ");
    gateOsError = one("os error");
    gateErrno = one("errno");
    gateSocketException = one("socketexception");
    gateTimeout = one("timeout");
    gate10060 = one("10060");
    gate10061 = one("10061");
    gate403 = one("403");
    // Holds "50", not "500", because one gate serves two patterns: 500 itself and 502 to 504.
    gate500 = one("50");
    gateDrm = one("drm");
    // A new phrase has to be added above this call, after which the constructor adds none.
    scanner.build();

    // This pattern and the next run on the raw message, so they keep their capitals; the ones used
    // on normalized text are in lower case.
    mediaProcessFailure = compiled(
        R"((?:Could not probe media|Media output processing failed|Media packaging failed|Content editing failed|Content concatenation failed|Required subtitle editing failed|Local chapter splitting failed|Content boundary lookup failed) \(exit -?\d+\))");
    // Takes exactly three digits and then a colon: "HTTP_503:" matches, "HTTP_404_NOT_FOUND:" does
    // not.
    nativeHttpStatusPrefix = compiled(R"(^HTTP_(\d{3}):)");
    // Runs up to a quote followed by "(os error", so an apostrophe inside the path, as in 'it's/a'
    // (os error 2), does not cut it short.
    echoedPathBeforeOsError = compiled(R"(\b(?:path|dest) = '[^\n]*?' \(os error)");
    echoedPath = compiled(R"(\b(?:path|dest) = '[^'\n]*')");
    echoedUrl = compiled(R"(https?://[^\s'\x22<>)\]]+)");
    // "(os error: disk full, errno = 112)" captures "disk full" and "112"; the errno part may be
    // absent.
    runtimeOsError = compiled(R"(\(os error: ([^,)]*)(?:, errno = (\d+))?\))");
    winError = compiled(R"(\[winerror\s+(\d+)\])");
    pythonErrno = compiled(R"(\[errno\s+(\d+)\])");
    engineOsError = compiled(R"(\(os error (\d+)\))");
    runtimeErrno = compiled(R"(\berrno\s*=\s*(\d+)\b)");
    // [\s\S] lets the gap run across line breaks, which a dot would not. The closing \b keeps
    // "errno = 600" from passing as 60.
    socketTimeoutErrno = compiled(R"(socketexception[\s\S]*\berrno\s*=\s*(?:60|110|10060)\b)");
    // The look-behind wants the dashes at the start of a word: "--socket-timeout" matches,
    // "read-timeout" does not.
    timeoutFlag = compiled(R"((?<![\w-])-{1,2}[a-z0-9_-]*timeout[a-z0-9_-]*)");
    wsaTimedOut = compiled(R"((?<!\d)10060(?!\d))");
    wsaConnectionRefused = compiled(R"((?<!\d)10061(?!\d))");
    // These numbers count only right after "[winerror " or "os error ", as in "[winerror 10054]".
    wsaConnectionLost =
        compiled(R"((?:\[winerror\s+|\bos error\s+)(?:10052|10053|10054|10065|11001|11002|11004)(?!\d))");
    wsaNetworkDown = compiled(R"((?:\[winerror\s+|\bos error\s+)(?:10050|10051)(?!\d))");
    standalone403 = compiled(R"((?<!\d)403(?!\d))");
    standaloneGatewayStatus = compiled(R"((?<!\d)50[234](?!\d))");
    // 500 is common as a plain size, so it must directly follow one of these words; 502 to 504
    // only need such a word somewhere in the text.
    standalone500Phrase = compiled(R"((?:http error|status|error)\s+500(?!\d))");
    drmWord = compiled(R"((?<![a-z0-9])drm(?![a-z0-9]))");
    url = compiled(R"(https?://\S+)");
    quotedPath = compiled(R"('[^'\n]*[/\\][^'\n]*'|"[^"\n]*[/\\][^"\n]*")");
    ffmpegProgressLine = compiled(R"(^(frame|size)=)");
}

bool potRequiredWithoutProvider(const Rules& r, const Hits& lower)
{
    return lower[size_t(r.poToken)] && lower[size_t(r.notProvided)] && lower[size_t(r.requestedFormatNotAvailable)];
}

// The first two phrases are decisive alone. The shorter cookie wording needs both "youtube" and
// "rotated in the browser" beside it, since it could be said of another site's cookies.
bool youTubeSessionExpired(const Rules& r, const Hits& lower)
{
    return lower[size_t(r.sessionExpiredToken)] || lower[size_t(r.accountCookiesInvalid)]
        || (lower[size_t(r.youtube)] && lower[size_t(r.cookiesNoLongerValid)] && lower[size_t(r.rotatedInBrowser)]);
}

// "this video is not available in your country" is not ambiguous: "country" is an exclusion, and
// the later geo rule gets to decide.
bool ambiguousYoutubeUnavailable(const Rules& r, const Hits& lower)
{
    return lower[size_t(r.thisVideoNotAvailable)] && !r.ambiguousExclusions.any(lower);
}

// The caller chooses the scan: classifyNormalized passes the text with links blanked,
// ambiguousAuthWall the whole one, so a "tiktok" found only inside a link counts just for the
// latter.
bool tikTokTransientExtractorError(const Rules& r, const Hits& hits)
{
    return hits[size_t(r.tiktok)] && (hits[size_t(r.tiktokUnexpected)] || hits[size_t(r.tiktokRehydration)]);
}

// Depends on the code already given: a definite one such as geoRestricted is not reopened. "unable
// to extract video data" is classified as extractorOutdated and yields true here; "unable to
// extract title" gets the same code but yields false.
bool ambiguousAuthWall(const Rules& r, DownloadErrorCode code, const Hits& lower)
{
    switch (code) {
    case DownloadErrorCode::unknown:
    case DownloadErrorCode::extractorOutdated:
        return lower[size_t(r.cannotParseData)] || lower[size_t(r.unableToExtractVideoData)]
            || lower[size_t(r.unableToExtractData)];
    case DownloadErrorCode::serverError:
        return tikTokTransientExtractorError(r, lower);
    default:
        return false;
    }
}

QString lowerCased(const QString& text)
{
    const qsizetype size = text.size();
    const char16_t* from = reinterpret_cast<const char16_t*>(text.utf16());
    QString lower(size, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(lower.data());
    // Four UTF-16 units at a time: within a unit below 0x80, adding 0x3F sets
    // bit 7 from 'A' on and adding 0x25 sets it from past 'Z', so their
    // difference marks the capitals, which gain 0x20. A unit of 0x80 or more
    // spoils its word; the whole text then takes Qt's full case mapping.
    constexpr quint64 kHigh = 0xFF80FF80FF80FF80ULL;
    // Collects the bits of every unit, so one test at the end tells whether any was 0x80 or more.
    quint64 seen = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, from + i, sizeof word);
        seen |= word;
        // 'A' is 0x41: plus 0x3F gives 0x80, plus 0x25 gives 0x66, so bit 7 survives and, shifted
        // right by two, adds 0x20 to make 'a'. '[' is 0x5B: both sums have bit 7 set, and the mask
        // is empty.
        const quint64 capitals = (word + 0x003F003F003F003FULL) & ~(word + 0x0025002500250025ULL) & 0x0080008000800080ULL;
        word |= capitals >> 2;
        std::memcpy(to + i, &word, sizeof word);
    }
    for (; i < size; ++i) {
        const char16_t ch = from[i];
        seen |= ch;
        to[i] = (ch >= u'A' && ch <= u'Z') ? char16_t(ch + 32) : ch;
    }
    return (seen & kHigh) ? text.toLower() : lower;
}

// A folder called "timeout" would otherwise read as a network failure: "path = '/a/timeout/b' (os
// error 112)" becomes "path = <path> (os error 112)", with the number kept for the later patterns.
// Text without any of the gates comes back unchanged, which lets the caller reuse its scan.
QString withoutEchoedText(const Rules& r, const QString& lower, const Hits& lowerHits)
{
    QString text = lower;
    if (lowerHits[size_t(r.gateEchoedPath)] || lowerHits[size_t(r.gateEchoedDest)]) {
        // This has to run first: echoedPath stops at the next quote and would leave behind the
        // rest of a path that holds an apostrophe.
        text.replace(r.echoedPathBeforeOsError, QStringLiteral("path = <path> (os error"));
        text.replace(r.echoedPath, QStringLiteral("path = <path>"));
    }
    if (lowerHits[size_t(r.gateEchoedUrl)])
        text.replace(r.echoedUrl, QStringLiteral("<url>"));
    return text;
}

// Tries four notations in turn. The first two end the search once their notation is found, even if
// the number is unlisted and the result is empty.
std::optional<DownloadErrorCode> fileSystemCodeFromText(const Rules& r, const QString& normalized, const Hits& hits)
{
    const auto number = [&](const QRegularExpression& re, int gate) -> std::optional<int> {
        if (!hits[size_t(gate)])
            return std::nullopt;
        const auto match = re.match(normalized);
        if (!match.hasMatch())
            return std::nullopt;
        bool ok = false;
        const int value = match.captured(1).toInt(&ok);
        // Digits too large for an int become -1, which is in no table: the notation still counts
        // as found, with no code.
        return ok ? std::optional<int>(value) : std::optional<int>(-1);
    };
    if (const auto n = number(r.winError, r.gateWinError))
        return DownloadErrorClassifier::fileSystemErrorCodeFor(*n, true);
    if (const auto n = number(r.pythonErrno, r.gatePythonErrno))
        return DownloadErrorClassifier::fileSystemErrorCodeFor(*n, false);
    if (const auto n = number(r.engineOsError, r.gateEngineOsError)) {
        // Of this notation only the disk-full numbers count: "(os error 112)" returns diskFull,
        // while "(os error 5)" goes on to the next test.
        if (DownloadErrorClassifier::fileSystemErrorCodeFor(*n, true) == DownloadErrorCode::diskFull)
            return DownloadErrorCode::diskFull;
    }
    if (hits[size_t(r.gateOsError)])
        if (const auto n = number(r.runtimeErrno, r.gateErrno))
            return DownloadErrorClassifier::fileSystemErrorCodeFor(*n, true);
    return std::nullopt;
}

} // namespace korvel::classifier
