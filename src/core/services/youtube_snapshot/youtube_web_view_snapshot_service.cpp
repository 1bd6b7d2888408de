/*
 * Turns the text returned by a capture script into a small watch page and finds that page again by
 * video id. A capture is unquoted, checked field by field, rebuilt as HTML and appended to the
 * list; a lookup takes the id from the URL and drops the entry it finds if that has expired. Both
 * directions use videoIdFromUrl(), so a page is stored under the same id by which it is later
 * asked for. The list holds at most one entry per video.
 */
#include "core/services/youtube_snapshot/youtube_web_view_snapshot_service.h"

#include "core/services/youtube_snapshot/script_safe_json.h"
#include "core/utils/json_fields.h"
#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isValidVideoId(const QString& id)
{
    static const QRegularExpression pattern(u"^[0-9A-Za-z_-]{11}$"_s);
    return pattern.match(id).hasMatch();
}

// One non-empty source is enough: a live stream with just an HLS manifest passes although both
// format lists are empty.
bool hasPlayableStreamingData(const Json& streamingData)
{
    return !JsonLenient::arrayOrEmpty(streamingData, "formats").empty() ||
           !JsonLenient::arrayOrEmpty(streamingData, "adaptiveFormats").empty() ||
           JsonLenient::nonEmptyText(streamingData, "hlsManifestUrl") ||
           JsonLenient::nonEmptyText(streamingData, "dashManifestUrl");
}

// The capture document's text: the raw result, unquoted up to twice.
std::optional<QString> decodeResult(const QString& raw)
{
    QString text = raw;
    // Each round removes one layer of JSON quoting and the loop stops at text that is not itself a
    // JSON string. An object quoted twice takes both rounds; a bare {"version":1} parses as an
    // object in the first round and is kept as it is.
    for (int round = 0; round < 2 && !text.isEmpty(); ++round) {
        const Json decoded = parseJsonLenient(text.toUtf8());
        if (!decoded.is_string())
            break;
        text = jsonString(decoded);
    }
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The page carries its own small ytcfg with set and get, so the configuration can be stored by a
// call without any outside script. Each value goes through scriptSafeJson(), since a raw
// "</script>" inside a title would end the script element early.
QString watchPage(const Json& ytcfg, const Json* initialData, const Json& playerResponse)
{
    QString html = u"<!doctype html><html><head><script>var ytcfg={data_:{},set:function(o){Object.assign(this.data_,o)},"
                   u"get:function(k){return this.data_[k]}};ytcfg.set("_s
        + scriptSafeJson(ytcfg) + u");"_s;
    // Missing, null and empty initial data are treated alike: the variable is left out of the
    // page.
    if (initialData && initialData->is_object() && !initialData->empty())
        html += u"var ytInitialData="_s + scriptSafeJson(*initialData) + u";"_s;
    html += u"</script></head><body><script>var ytInitialPlayerResponse="_s + scriptSafeJson(playerResponse)
        + u";</script></body></html>"_s;
    return html;
}

} // namespace

YouTubeWebViewSnapshotService::YouTubeWebViewSnapshotService(std::shared_ptr<const Clock> clock, SiteDomains domains)
    : m_clock(std::move(clock))
    , m_domains(std::move(domains))
{
}

std::optional<QString> YouTubeWebViewSnapshotService::videoIdFromUrl(const QString& url) const
{
    const auto uri = Uri::tryParse(url);
    if (!uri || uri->scheme() != u"https")
        return std::nullopt;
    const QString host = uri->host().toLower();
    const QString domain = m_domains.youtube.toLower();
    // The dot before the domain keeps look-alike hosts out: for youtube.com, m.youtube.com passes
    // and notyoutube.com does not.
    if (host != domain && !host.endsWith(u"."_s + domain))
        return std::nullopt;
    const QStringList segments = SafeUriPath::safePathSegments(*uri);
    QString candidate;
    if (segments.size() == 1 && segments.first() == u"watch") {
        // The loop runs to the end, so the last v wins when the parameter is repeated.
        for (const auto& [name, value] : SafeUriQuery::safeQueryParameters(*uri)) {
            if (name == u"v")
                candidate = value;
        }
    }
    else if (segments.size() >= 2 && (segments.first() == u"shorts" || segments.first() == u"live"))
        candidate = segments.at(1);
    // Also catches URLs of no known form, for which the candidate is still empty.
    if (!isValidVideoId(candidate))
        return std::nullopt;
    return candidate;
}

std::optional<YouTubeWebViewSnapshot> YouTubeWebViewSnapshotService::forUrl(const QString& url)
{
    const auto id = videoIdFromUrl(url);
    if (!id)
        return std::nullopt;
    for (qsizetype i = 0; i < m_snapshots.size(); ++i) {
        if (m_snapshots[i].videoId != *id)
            continue;
        // The limit is inclusive: a page 900 s old is still returned, an older one is removed.
        // Returning right after the removal misses nothing, because record() keeps no second entry
        // for the same video.
        if (m_clock->now() - m_snapshots[i].capturedAt <= maxAge)
            return m_snapshots[i];
        m_snapshots.removeAt(i);
        return std::nullopt;
    }
    return std::nullopt;
}

bool YouTubeWebViewSnapshotService::capturedWithin(const QString& url)
{
    const auto snapshot = forUrl(url);
    return snapshot && m_clock->now() - snapshot->capturedAt < std::chrono::seconds(5);
}

bool YouTubeWebViewSnapshotService::recordJavaScriptResult(const QString& raw)
{
    // An exception while reading a capture counts as a refusal. The list is left alone until the
    // checks have passed and the new page is built, so malformed input cannot disturb stored
    // pages.
    try {
        return record(raw);
    } catch (...) {
        return false;
    }
}

bool YouTubeWebViewSnapshotService::record(const QString& raw)
{
    const auto text = decodeResult(raw);
    if (!text)
        return false;
    const QByteArray bytes = text->toUtf8();
    // Measured in UTF-8 bytes after unquoting, so the escapes added by quoting do not count;
    // exactly 7 MiB is still accepted.
    if (bytes.size() > maxCaptureBytes)
        return false;
    const Json document = parseJsonLenient(bytes);
    if (!document.is_object() || document.value("version", Json()) != Json(1))
        return false;
    const QString videoId = jsonString(document.value("videoId", Json()));
    // The capture's own id, its page URL and the player response must name the same video, or one
    // video's streams would be served for another. A URL without an id gives an empty optional,
    // which is unequal to videoId and so refused too.
    if (!isValidVideoId(videoId) || videoIdFromUrl(jsonString(document.value("pageUrl", Json()))) != videoId)
        return false;
    const Json playerResponse = document.value("playerResponse", Json());
    if (!playerResponse.is_object())
        return false;
    const Json details = playerResponse.value("videoDetails", Json());
    if (!details.is_object() || jsonString(details.value("videoId", Json())) != videoId)
        return false;
    const Json streaming = playerResponse.value("streamingData", Json());
    if (!streaming.is_object() || !hasPlayableStreamingData(streaming))
        return false;
    const Json ytcfg = document.value("ytcfg", Json());
    if (!ytcfg.is_object())
        return false;
    const auto initial = document.find("initialData");
    // Points into document, so it must not be used after that goes out of scope.
    const Json* initialData = initial == document.end() ? nullptr : &*initial;
    if (initialData && !initialData->is_null() && !initialData->is_object())
        return false;
    YouTubeWebViewSnapshot snapshot{videoId, watchPage(ytcfg, initialData, playerResponse), m_clock->now()};
    // Removing the old entry first moves a recaptured video to the newest end and evicts nothing:
    // 8 entries become 7, then 8. A ninth video makes 9, and the oldest goes.
    m_snapshots.removeIf([&](const YouTubeWebViewSnapshot& s) { return s.videoId == videoId; });
    m_snapshots.append(std::move(snapshot));
    while (m_snapshots.size() > capacity)
        m_snapshots.removeFirst();
    return true;
}

} // namespace korvel
