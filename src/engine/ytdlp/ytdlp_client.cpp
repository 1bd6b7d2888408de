/*
 * Runs yt-dlp as a contained process and turns its JSON answer into the engine's records. A public
 * method builds its arguments on top of commonArguments(), runJson() returns the program's output
 * or throws, parseObject() checks and parses it, and the helpers ending in Of pick out the fields.
 * These helpers forgive missing or wrongly typed fields, so once an object has been parsed, gaps
 * show up as absent or empty values and not as errors. The methods are const and share only
 * m_options, which they read and never change.
 */
#include "engine/ytdlp/ytdlp_client.h"

#include "core/utils/json_bounds.h"
#include "engine/common/engine_error.h"
#include "engine/process/captured_run.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace korvel::engine {

namespace {
using nlohmann::json;

// Used only when an extract request gives no timeout or 0. The search limit below also covers
// channelMetadata, which asks for a single item.
constexpr auto kDefaultExtractTimeout = std::chrono::seconds(120);
constexpr auto kListTimeout = std::chrono::seconds(60);
constexpr auto kSearchTimeout = std::chrono::seconds(30);

// Numbers and booleans are accepted too and take their JSON spelling, so an id sent as 42 becomes
// "42". Arrays and objects count as absent, like null. An empty string counts as present.
OptText text(const json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        return it->get<std::string>();
    }
    if (it->is_number() || it->is_boolean()) {
        return it->dump();
    }
    return std::nullopt;
}

// Keys are tried in order of preference. Since an empty string counts as present, it ends the
// search and later keys are not tried.
OptText firstText(const json& o, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto v = text(o, key)) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<double> real(const json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) {
        return std::nullopt;
    }
    const double v = it->get<double>();
    // Values that are not finite are dropped here because llround, used by the callers below, has
    // no meaningful result for them. A number written as a JSON string is absent as well.
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

std::optional<uint64_t> whole(const json& o, const char* key) {
    const auto v = real(o, key);
    // Rounds to the nearest whole number, halves away from zero: 12.4 gives 12 and 12.5 gives 13.
    // Negative values become absent instead of wrapping into huge unsigned ones.
    return v && *v >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(std::llround(*v))) : std::nullopt;
}

std::optional<uint32_t> whole32(const json& o, const char* key) {
    const auto v = whole(o, key);
    // A value above the 32-bit range becomes absent; a plain cast would turn 4294967296 into 0.
    return v && *v <= UINT32_MAX ? std::optional<uint32_t>(static_cast<uint32_t>(*v)) : std::nullopt;
}

std::optional<int64_t> signedWhole(const json& o, const char* key) {
    const auto v = real(o, key);
    // Keeps the sign, so a timestamp before 1970 is preserved.
    return v ? std::optional<int64_t>(std::llround(*v)) : std::nullopt;
}

OptText thumbnailOf(const json& o) {
    if (auto t = text(o, "thumbnail")) {
        return t;
    }
    const auto it = o.find("thumbnails");
    // Without a single "thumbnail", the last element of the list is used. back() needs the empty()
    // test before it, since it is undefined on an empty array.
    if (it != o.end() && it->is_array() && !it->empty() && it->back().is_object()) {
        return text(it->back(), "url");
    }
    return std::nullopt;
}

std::vector<YtSubtitle> subtitlesOf(const json& o, const char* key) {
    std::vector<YtSubtitle> out;
    const auto it = o.find(key);
    if (it == o.end() || !it->is_object()) {
        return out;
    }
    for (const auto& [language, tracks] : it->items()) {
        // Only the first track of a language is kept, and a language whose first track is not an
        // object is left out entirely. With two tracks under "en", the result has one "en" entry.
        if (!tracks.is_array() || tracks.empty() || !tracks.front().is_object()) {
            continue;
        }
        const auto& first = tracks.front();
        // Filled by position, so the order here has to follow KORVEL_YTDLP_SUBTITLE_FIELDS:
        // language, name, url, ext.
        out.push_back({language, text(first, "name"), text(first, "url").value_or(""), text(first, "ext")});
    }
    return out;
}

// Plain text members get "" when the key is missing, while optional ones stay absent. List
// elements that are not objects are skipped, so one odd format or chapter does not lose the rest.
YtVideoInfo videoInfoOf(const json& o) {
    YtVideoInfo info;
    info.id = text(o, "id").value_or("");
    info.title = text(o, "title").value_or("");
    info.description = text(o, "description");
    info.uploader = firstText(o, {"uploader", "channel"});
    info.uploaderId = firstText(o, {"uploader_id", "channel_id"});
    info.durationSeconds = whole(o, "duration");
    info.viewCount = whole(o, "view_count");
    info.likeCount = whole(o, "like_count");
    info.uploadDate = text(o, "upload_date");
    info.thumbnail = thumbnailOf(o);
    info.webpageUrl = firstText(o, {"webpage_url", "original_url"});
    info.extractor = firstText(o, {"extractor", "extractor_key"});
    if (const auto formats = o.find("formats"); formats != o.end() && formats->is_array()) {
        for (const auto& f : *formats) {
            if (!f.is_object()) {
                continue;
            }
            YtFormat format;
            format.formatId = text(f, "format_id").value_or("");
            format.ext = text(f, "ext").value_or("");
            format.resolution = text(f, "resolution");
            format.height = whole32(f, "height");
            format.width = whole32(f, "width");
            format.filesize = whole(f, "filesize");
            // The estimate is used only when no exact size is given; the record does not show
            // which of the two it holds.
            if (!format.filesize) {
                format.filesize = whole(f, "filesize_approx");
            }
            format.vcodec = text(f, "vcodec");
            format.acodec = text(f, "acodec");
            format.fps = real(f, "fps");
            format.tbr = real(f, "tbr");
            format.formatNote = text(f, "format_note");
            format.language = text(f, "language");
            info.formats.push_back(std::move(format));
        }
    }
    info.subtitles = subtitlesOf(o, "subtitles");
    info.automaticCaptions = subtitlesOf(o, "automatic_captions");
    if (const auto chapters = o.find("chapters"); chapters != o.end() && chapters->is_array()) {
        for (const auto& c : *chapters) {
            if (c.is_object()) {
                info.chapters.push_back({text(c, "title").value_or(""), real(c, "start_time").value_or(0),
                                         real(c, "end_time").value_or(0)});
            }
        }
    }
    const auto live = o.find("is_live");
    // The type is tested before get<bool>(), which throws on null or any other type that is not a
    // boolean.
    info.isLive = live != o.end() && live->is_boolean() && live->get<bool>();
    info.liveStatus = text(o, "live_status");
    info.releaseTimestamp = signedWhole(o, "release_timestamp");
    info.availability = text(o, "availability");
    return info;
}

YtPlaylistVideo entryOf(const json& e) {
    YtPlaylistVideo v;
    v.id = text(e, "id").value_or("");
    v.title = text(e, "title").value_or("");
    v.url = firstText(e, {"url", "webpage_url"}).value_or("");
    v.thumbnail = thumbnailOf(e);
    v.durationSeconds = whole(e, "duration");
    v.channel = firstText(e, {"channel", "uploader"});
    v.channelId = firstText(e, {"channel_id", "uploader_id"});
    v.viewCount = whole(e, "view_count");
    v.uploadDate = text(e, "upload_date");
    v.liveStatus = text(e, "live_status");
    v.releaseTimestamp = signedWhole(e, "release_timestamp");
    v.availability = text(e, "availability");
    return v;
}

std::vector<YtPlaylistVideo> entriesOf(const json& o) {
    std::vector<YtPlaylistVideo> out;
    const auto it = o.find("entries");
    if (it != o.end() && it->is_array()) {
        for (const auto& e : *it) {
            // Skips null and other elements that are not objects. searchResultsOf relies on this
            // same test to match its results to the raw entries.
            if (e.is_object()) {
                out.push_back(entryOf(e));
            }
        }
    }
    return out;
}

YtChannelInfo channelOf(const json& o) {
    YtChannelInfo c;
    // For a channel listing, channel_id and channel are preferred to the more general id and
    // title. webpageUrl can stay empty here; the callers then put in the address they were asked
    // for.
    c.id = firstText(o, {"channel_id", "id"}).value_or("");
    c.title = firstText(o, {"channel", "title"}).value_or("");
    c.uploader = text(o, "uploader");
    c.uploaderId = text(o, "uploader_id");
    c.thumbnail = thumbnailOf(o);
    c.description = text(o, "description");
    c.subscriberCount = whole(o, "channel_follower_count");
    c.videoCount = whole32(o, "playlist_count");
    c.webpageUrl = firstText(o, {"webpage_url", "original_url"}).value_or("");
    return c;
}

std::vector<YtSearchResult> searchResultsOf(const json& o) {
    std::vector<YtSearchResult> out;
    for (const auto& e : entriesOf(o)) {
        YtSearchResult r;
        r.id = e.id;
        r.title = e.title;
        r.channel = e.channel;
        r.channelId = e.channelId;
        r.thumbnail = e.thumbnail;
        r.durationSeconds = e.durationSeconds;
        r.viewCount = e.viewCount;
        r.uploadDate = e.uploadDate;
        r.url = e.url;
        r.liveStatus = e.liveStatus;
        r.releaseTimestamp = e.releaseTimestamp;
        r.availability = e.availability;
        out.push_back(std::move(r));
    }
    if (const auto it = o.find("entries"); it != o.end() && it->is_array()) {
        // The second pass adds the descriptions. i moves only on objects, just as entriesOf keeps
        // only objects, so the two stay in step: for entries [A, null, B] the results are A and B,
        // and B's description goes to index 1. Changing the filter in one place alone would attach
        // descriptions to the wrong results.
        size_t i = 0;
        for (const auto& e : *it) {
            if (e.is_object() && i < out.size()) {
                out[i++].description = text(e, "description");
            }
        }
    }
    return out;
}

// Builds yt-dlp's item range, in which 0 means open: (0, 20) gives "1:20", (5, 0) gives "5:" and
// (0, 0) gives "1:".
std::string itemsRange(uint32_t startIndex, uint32_t endIndex) {
    return std::to_string(startIndex == 0 ? 1 : startIndex) + ":" +
           (endIndex == 0 ? "" : std::to_string(endIndex));
}

// The last line of `text` holding `part`; empty when none does.
std::string lineHolding(const std::string& text, const char* part) {
    const size_t at = text.rfind(part);
    if (at == std::string::npos) {
        return {};
    }
    // Looks for the line breaks on both sides of the match. In "a\ndatabase x\nb" the match is at
    // 2, the breaks are at 1 and 12, and the result is "database x". Without a break on one side,
    // the text's own start or end is used.
    const size_t newline = text.rfind('\n', at);
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    const size_t end = text.find('\n', at);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Keeps the last line that starts with "ERROR:", so a later error replaces an earlier one. With no
// such line, it returns up to the first 500 bytes without trailing line breaks, and for empty
// input an empty string.
std::string lastErrorLine(const std::string& err) {
    std::string last;
    size_t start = 0;
    while (start < err.size()) {
        auto end = err.find('\n', start);
        if (end == std::string::npos) {
            end = err.size();
        }
        std::string line = err.substr(start, end - start);
        if (line.rfind("ERROR:", 0) == 0) {
            last = line;
        }
        // For a last line without a line break, end is err.size(), so start moves past the end and
        // the loop stops.
        start = end + 1;
    }
    if (last.empty() && !err.empty()) {
        last = err.substr(0, std::min<size_t>(err.size(), 500));
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) {
            last.pop_back();
        }
    }
    return last;
}

json parseObject(const std::string& out, const char* what) {
    // Checked before parsing, so output beyond the limits is refused without building its JSON
    // tree.
    if (const auto refusal = jsonBoundsRefusal(out, kToolOutputJsonLimits)) {
        throw EngineError(std::string("Failed to parse ") + what, {jsonRefusalText(*refusal)});
    }
    try {
        auto parsed = json::parse(out);
        if (!parsed.is_object()) {
            throw EngineError(std::string("Failed to parse ") + what,
                              {"yt-dlp answered JSON that is not an object"});
        }
        return parsed;
    } catch (const json::exception& error) {
        throw EngineError(std::string("Failed to parse ") + what, {error.what()});
    }
}
} // namespace

// Sorts yt-dlp's error text into a kind by searching for known phrases, and the first match wins,
// so the order matters. A text with both "Private video" and "Sign in" is Private, and "Unable to
// download webpage: HTTP Error 404" is Unavailable and not Network, because the HTTP codes are
// tested first. The search is case-sensitive.
std::string ytdlpErrorKind(const std::string& stderrText) {
    auto has = [&](const char* part) { return stderrText.find(part) != std::string::npos; };
    if (has("Unsupported URL")) {
        return "Unsupported";
    }
    if (has("Private video")) {
        return "Private";
    }
    // yt-dlp's texts when the browser named by --cookies-from-browser has no
    // cookie store it can find or copy; before the wider "cookies" below, so
    // the browser is blamed rather than a sign-in the site never asked for.
    if (has("cookies database") || has("cookie database")) {
        return "CookieSource";
    }
    if (has("Sign in") || has("login") || has("cookies")) {
        return "LoginRequired";
    }
    if (has("HTTP Error 429")) {
        return "RateLimited";
    }
    if (has("HTTP Error 404") || has("not available") || has("unavailable")) {
        return "Unavailable";
    }
    if (has("Unable to download") || has("Connection refused") || has("Failed to resolve") ||
        has("timed out")) {
        return "Network";
    }
    return "Unknown";
}

YtDlpClient::YtDlpClient(YtDlpOptions options)
    : m_options(std::move(options)) {}

std::vector<std::string> YtDlpClient::commonArguments() const {
    // -J makes yt-dlp print its result as one JSON document, which parseObject expects. With
    // --ignore-config the user's own configuration files are not loaded, so settings come from
    // these arguments and from the file named by --config-locations. Options that are unset or
    // empty add nothing.
    std::vector<std::string> args{"--ignore-config", "--no-color", "--no-progress", "-J"};
    if (m_options.configFile && !m_options.configFile->empty()) {
        args.insert(args.end(), {"--config-locations", *m_options.configFile});
    }
    if (m_options.cookiesFile && !m_options.cookiesFile->empty()) {
        args.insert(args.end(), {"--cookies", *m_options.cookiesFile});
    }
    if (m_options.cookiesFromBrowser && !m_options.cookiesFromBrowser->empty()) {
        args.insert(args.end(), {"--cookies-from-browser", *m_options.cookiesFromBrowser});
    }
    if (m_options.proxyUrl && !m_options.proxyUrl->empty()) {
        args.insert(args.end(), {"--proxy", *m_options.proxyUrl});
    }
    if (m_options.jsRuntimePath && !m_options.jsRuntimePath->empty()) {
        args.insert(args.end(), {"--js-runtimes", "deno:" + *m_options.jsRuntimePath});
    }
    return args;
}

std::string YtDlpClient::runJson(std::vector<std::string> arguments, std::chrono::seconds timeout,
                                 const char* what) const {
    // Makes Python write its output as UTF-8 whatever the system's locale, as the JSON parser
    // needs. The configured variables are added after it.
    std::vector<std::pair<std::string, std::string>> environment{{"PYTHONIOENCODING", "utf-8"}};
    environment.insert(environment.end(), m_options.environment.begin(), m_options.environment.end());
    CapturedRun run;
    try {
        run = runCaptured(
            {m_options.binaryPath, std::move(arguments), std::move(environment), m_options.supervisor},
            timeout);
    } catch (const EngineError&) {
        throw EngineError("Failed to execute yt-dlp", {"Failed to spawn contained process: SpawnFailed"});
    }
    // Tested before the exit code, so that a run stopped by the limit is reported as a timeout and
    // not as a yt-dlp error.
    if (run.timedOut) {
        throw EngineError("yt-dlp timeout while extracting info after " + std::to_string(timeout.count()) +
                          "s");
    }
    // A run that exits with 0 but prints nothing is a failure too, since there is no JSON to
    // parse. In a successful run the error output is ignored, so warnings do not fail it.
    if (run.exitCode != 0 || run.out.empty()) {
        std::string cause = lastErrorLine(run.err);
        // The kind is judged from the whole error output, not just from the line kept as the
        // cause. A private video asked for by extractInfo gives "yt-dlp error: Private (video
        // info)".
        const std::string kind = ytdlpErrorKind(run.err);
        std::string message = "yt-dlp error: " + kind + " (" + what + ")";
        if (kind == "CookieSource") {
            message += ": the browser chosen as the cookie source has no cookies yt-dlp can read";
            // yt-dlp ends this failure with a traceback rather than an ERROR line.
            cause = lineHolding(run.err, "database");
        }
        throw EngineError(message, {cause.empty() ? "yt-dlp exited without an answer" : cause});
    }
    return run.out;
}

nlohmann::json YtDlpClient::listing(const std::string& url, uint32_t startIndex, uint32_t endIndex,
                                    const char* what) const {
    auto args = commonArguments();
    args.insert(args.end(), {"--flat-playlist", "--yes-playlist"});
    // With both bounds 0 the option is left out and the whole list is requested.
    if (startIndex > 0 || endIndex > 0) {
        args.insert(args.end(), {"--playlist-items", itemsRange(startIndex, endIndex)});
    }
    // "--" ends the options, so an address that starts with a dash is not taken for one.
    args.insert(args.end(), {"--", url});
    return parseObject(runJson(std::move(args), kListTimeout, what), what);
}

YtVideoInfo YtDlpClient::extractInfo(const ExtractRequest& request) const {
    auto args = commonArguments();
    args.push_back("--no-playlist");
    if (request.extractorClient && !request.extractorClient->empty()) {
        args.insert(args.end(), {"--extractor-args", "youtube:player_client=" + *request.extractorClient});
    }
    if (request.forceIpv4) {
        args.push_back("--force-ipv4");
    }
    args.insert(args.end(), {"--", request.url});
    const auto timeout = request.timeoutSecs && *request.timeoutSecs > 0
                             ? std::chrono::seconds(*request.timeoutSecs)
                             : kDefaultExtractTimeout;
    const std::string out = runJson(std::move(args), timeout, "video info");
    // Parsed before anything is written, so an answer that does not parse throws here and leaves
    // an existing info file as it was.
    const json parsed = parseObject(out, "video info");
    if (request.infoJsonPath && !request.infoJsonPath->empty()) {
        // Written beside its place and renamed, so a reader never sees half a file.
        const std::string pending = *request.infoJsonPath + ".tmp";
        {
            std::ofstream file(pending, std::ios::binary | std::ios::trunc);
            file << out;
        }
        // The block above has ended by now, so the stream is flushed and closed before the file is
        // renamed.
        std::rename(pending.c_str(), request.infoJsonPath->c_str());
    }
    return videoInfoOf(parsed);
}

std::pair<YtPlaylistInfo, std::vector<YtPlaylistVideo>>
YtDlpClient::playlist(const std::string& url, uint32_t startIndex, uint32_t endIndex) const {
    const json o = listing(url, startIndex, endIndex, "playlist info");
    YtPlaylistInfo info;
    info.id = text(o, "id").value_or("");
    info.title = text(o, "title").value_or("");
    info.uploader = firstText(o, {"uploader", "channel"});
    info.uploaderId = firstText(o, {"uploader_id", "channel_id"});
    info.thumbnail = thumbnailOf(o);
    info.description = text(o, "description");
    info.videoCount = whole32(o, "playlist_count");
    // The requested address stands in only when both keys are missing; an empty string from yt-dlp
    // is kept. channel() tests for an empty result and so replaces both.
    info.webpageUrl = firstText(o, {"webpage_url", "original_url"}).value_or(url);
    return {info, entriesOf(o)};
}

std::pair<YtChannelInfo, std::vector<YtPlaylistVideo>>
YtDlpClient::channel(const std::string& url, uint32_t startIndex, uint32_t endIndex) const {
    const json o = listing(url, startIndex, endIndex, "channel info");
    auto info = channelOf(o);
    if (info.webpageUrl.empty()) {
        info.webpageUrl = url;
    }
    return {info, entriesOf(o)};
}

YtChannelInfo YtDlpClient::channelMetadata(const std::string& url) const {
    auto args = commonArguments();
    // Only the channel's own fields are used and the entries are dropped, so one item is enough
    // and keeps the run short.
    args.insert(args.end(), {"--flat-playlist", "--playlist-items", "1", "--", url});
    auto info = channelOf(
        parseObject(runJson(std::move(args), kSearchTimeout, "channel metadata"), "channel metadata"));
    if (info.webpageUrl.empty()) {
        info.webpageUrl = url;
    }
    return info;
}

std::vector<YtSearchResult> YtDlpClient::search(const std::string& query, uint32_t maxResults) const {
    auto args = commonArguments();
    // Searching uses yt-dlp's ytsearch prefix: 5 results for "cats" become "ytsearch5:cats". A
    // flat listing avoids opening every video found.
    args.insert(args.end(), {"--flat-playlist", "--", "ytsearch" + std::to_string(maxResults) + ":" + query});
    return searchResultsOf(
        parseObject(runJson(std::move(args), kSearchTimeout, "search results"), "search results"));
}

std::vector<YtSearchResult> YtDlpClient::searchPage(const std::string& sourceUrl, uint32_t startIndex,
                                                    uint32_t endIndex) const {
    // Positions start at 1, and 0 is refused because itemsRange would read it as an open bound.
    // The order is checked before the subtraction, since with unsigned numbers 3 - 5 would wrap to
    // a huge value.
    if (startIndex < 1 || endIndex < startIndex || endIndex - startIndex > 50) {
        throw EngineError("Invalid YouTube search page range");
    }
    auto args = commonArguments();
    args.insert(args.end(),
                {"--flat-playlist", "--playlist-items", itemsRange(startIndex, endIndex), "--", sourceUrl});
    return searchResultsOf(
        parseObject(runJson(std::move(args), kSearchTimeout, "search results"), "search results"));
}

} // namespace korvel::engine
