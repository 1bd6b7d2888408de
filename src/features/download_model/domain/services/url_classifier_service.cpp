/*
 * Works out what an input text means by running it through a fixed sequence of tests, where the
 * first match wins. classifySource normalises the text, separates empty, multi-line and search
 * input, and hands a single URL to classifySingleUrl. There the order matters, because one URL can
 * satisfy several tests, such as a channel link that also carries a list parameter. The helpers
 * that take an optional Uri answer false or none when parsing failed, so such a URL falls through
 * to the tests on its text and platform.
 */
#include "features/download_model/domain/services/url_classifier_service.h"

#include "core/utils/enum_names.h"
#include "core/utils/url/host_match.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/safe_uri.h"
#include "core/utils/url/validators.h"
#include "features/download_model/domain/services/batch_import_service.h"

#include <QRegularExpression>
#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Listed in the same order as the enumerators of SmartInputType, seven in both; a new enumerator
// needs its name at the same position.
constexpr EnumNameTable<SmartInputType, 7> kSmartInputTypes{
    {"SmartInputType.empty", "SmartInputType.multipleUrls", "SmartInputType.channel", "SmartInputType.playlist",
     "SmartInputType.singleVideo", "SmartInputType.unsupportedUrl", "SmartInputType.searchKeyword"}};

// The leading "?" or "&" makes "list" a whole key, so "?mylist=1" does not match. The static
// pattern is compiled once, on first use.
const QRegularExpression& playlistQuery() {
    static const QRegularExpression pattern(u"[?&]list="_s, QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
// At least one character must follow the second slash, so a bare "/channel/" is no channel.
const QRegularExpression& legacyChannelPath() {
    static const QRegularExpression pattern(u"/(c|user|channel)/[^/?#\\s]+"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
const QRegularExpression& handleChannelPath() {
    static const QRegularExpression pattern(u"/@[^/?#\\s]+"_s);
    return pattern;
}
const QRegularExpression& tiktokPostSegment() {
    static const QRegularExpression pattern(u"/(?:video|photo)/\\d+"_s, QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
const QRegularExpression& instagramUsernamePattern() {
    static const QRegularExpression pattern(u"^[A-Za-z0-9._]+$"_s);
    return pattern;
}

bool isYouTubeHost(const QString& host) {
    const QString lower = host.toLower();
    return hostMatchesAnyDomain(lower, {"youtube.com"_L1, "youtube-nocookie.com"_L1});
}

// Makes "/Playlist//" equal to "/playlist". The root path "/" becomes empty.
QString trimmedLowerPath(const Uri& uri) {
    QString path = uri.path().toLower();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

bool isYouTubeResultsPath(const std::optional<Uri>& uri) {
    return uri && isYouTubeHost(uri->host()) && trimmedLowerPath(*uri) == "/results"_L1;
}

bool isYouTubePlaylistPath(const std::optional<Uri>& uri) {
    return uri && isYouTubeHost(uri->host()) && trimmedLowerPath(*uri) == "/playlist"_L1;
}

// Takes the parameters decoded once, since decoding is most of what a
// playlist URL costs to classify.
std::optional<QString> queryValue(const QueryMapAll& parameters, const QString& name) {
    // Keys are compared without regard to case, and the first matching key in the map's order
    // wins.
    const QString wanted = name.toLower();
    for (const auto& [key, values] : parameters) {
        if (key.toLower() == wanted) {
            // A key without values gives an empty string, while a missing key gives none.
            return values.isEmpty() ? QString() : values.first();
        }
    }
    return std::nullopt;
}

// Missing, empty and blank values all come out as an empty string, so callers need only one test.
QString trimmedQueryValue(const QueryMapAll& parameters, const QString& name) {
    return queryValue(parameters, name).value_or(QString()).trimmed();
}

bool isYouTubeSearchUrl(const std::optional<Uri>& uri) {
    // The path test comes first because it also proves that uri holds a value before it is
    // dereferenced.
    return isYouTubeResultsPath(uri)
           && !trimmedQueryValue(SafeUriQuery::safeQueryParametersAll(*uri), u"search_query"_s).isEmpty();
}

QStringList nonEmptySegments(const Uri& uri) {
    QStringList segments = SafeUriPath::safePathSegments(uri);
    // Doubled and trailing slashes leave empty segments, which would shift the positions
    // youtubeChannelScope relies on.
    segments.removeAll(QString());
    return segments;
}

// None means the URL is no YouTube channel. A channel without a tab, or with a tab not named
// below, counts as videos.
std::optional<SourceInputScope> youtubeChannelScope(const std::optional<Uri>& uri) {
    if (!uri || !isYouTubeHost(uri->host())) {
        return std::nullopt;
    }
    QStringList segments = nonEmptySegments(*uri);
    if (segments.isEmpty()) {
        return std::nullopt;
    }
    // Lower case serves the comparisons only; the segments are not passed on, so the channel's own
    // spelling is not lost.
    for (QString& segment : segments) {
        segment = segment.toLower();
    }
    // Position of the tab after the channel name: "/@name/shorts" has it at 1,
    // "/user/name/streams" at 2. A lone "/user" has no name after it and gives none.
    qsizetype tabIndex = 0;
    if (segments.first().startsWith(QLatin1Char('@'))) {
        tabIndex = 1;
    } else if (segments.size() >= 2
               && (segments.first() == "c"_L1 || segments.first() == "user"_L1 || segments.first() == "channel"_L1)) {
        tabIndex = 2;
    } else {
        return std::nullopt;
    }
    if (tabIndex >= segments.size()) {
        return SourceInputScope::videos;
    }
    const QString& tab = segments.at(tabIndex);
    if (tab == "shorts"_L1) {
        return SourceInputScope::shorts;
    }
    if (tab == "streams"_L1) {
        return SourceInputScope::streams;
    }
    if (tab == "playlists"_L1) {
        return SourceInputScope::playlists;
    }
    if (tab == "live"_L1) {
        return SourceInputScope::liveAlias;
    }
    return SourceInputScope::videos;
}

bool isInstagramProfileUrl(const std::optional<Uri>& uri, VideoPlatform platform) {
    if (!uri || platform != VideoPlatform::instagram) {
        return false;
    }
    // These first segments fit the username pattern, so without the list "/explore" would be taken
    // for a profile.
    static const std::array<QLatin1StringView, 13> reserved{
        "about"_L1,   "accounts"_L1, "api"_L1, "challenge"_L1, "direct"_L1,  "explore"_L1, "oauth"_L1,
        "p"_L1,       "privacy"_L1,  "reel"_L1, "reels"_L1,    "stories"_L1, "tv"_L1};
    QStringList segments;
    for (const QString& segment : SafeUriPath::safePathSegments(*uri)) {
        if (!segment.trimmed().isEmpty()) {
            segments.append(segment);
        }
    }
    // A profile is a name with at most one tab after it; deeper paths are something else.
    if (segments.isEmpty() || segments.size() > 2) {
        return false;
    }
    const QString user = segments.first().trimmed();
    const QString lowerUser = user.toLower();
    if (!instagramUsernamePattern().match(user).hasMatch() || user.size() > 30
        || std::find(reserved.begin(), reserved.end(), lowerUser) != reserved.end()) {
        return false;
    }
    if (segments.size() == 1) {
        return true;
    }
    // "/name/reels" is still the profile, while any second segment other than these two is not.
    const QString tab = segments.at(1).toLower();
    return tab == "posts"_L1 || tab == "reels"_L1;
}

bool isChannelUrl(const QString& url) {
    // A post such as "/@name/video/123" also contains a handle, so it has to be ruled out before
    // the channel patterns are tried.
    if (tiktokPostSegment().match(url).hasMatch()) {
        return false;
    }
    return handleChannelPath().match(url).hasMatch() || legacyChannelPath().match(url).hasMatch();
}

// The query is decoded only for a URL whose text names a list.
bool hasPlaylistQuery(const std::optional<Uri>& uri) {
    // A match shows only that the key is present; isPlaylistUrl then checks the decoded value.
    return uri && playlistQuery().match(uri->toString()).hasMatch();
}

// "list=" with an empty or blank value does not make a playlist.
bool isPlaylistUrl(const QueryMapAll& parameters) { return !trimmedQueryValue(parameters, u"list"_s).isEmpty(); }

// Remembers the video at which a playlist link was opened: "v=abc&list=L&index=4" gives video abc
// at index 4. Without a video id there is no anchor.
std::optional<SourceAnchor> youtubePlaylistAnchor(const std::optional<Uri>& uri, const QueryMapAll& parameters) {
    if (!uri || !isYouTubeHost(uri->host())) {
        return std::nullopt;
    }
    const QString videoId = trimmedQueryValue(parameters, u"v"_s);
    if (videoId.isEmpty()) {
        return std::nullopt;
    }
    SourceAnchor anchor{videoId, std::nullopt};
    bool ok = false;
    // toInt clears ok for empty, non-numeric or overflowing text. Then, or below 1, the anchor
    // keeps the video and has no index.
    const int index = queryValue(parameters, u"index"_s).value_or(QString()).trimmed().toInt(&ok);
    if (ok && index >= 1) {
        anchor.index = index;
    }
    return anchor;
}

// Fills the fields common to all results; searchText, scopeOverride and anchor keep their defaults
// until the caller sets them.
SourceInputHint hint(QString rawInput, SourceInputKind inputKind, SourceKind sourceKind, VideoPlatform platform,
                     bool canProbe) {
    SourceInputHint result;
    result.rawInput = std::move(rawInput);
    result.inputKind = inputKind;
    result.sourceKind = sourceKind;
    result.platform = platform;
    result.canProbe = canProbe;
    return result;
}

} // namespace

QString toString(SmartInputType value) { return enumName(kSmartInputTypes, value); }

SmartInputType smartInputTypeOf(SourceInputKind kind) {
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // kind. Unsupported leaves the switch and shares the final return.
    switch (kind) {
    case SourceInputKind::empty:
        return SmartInputType::empty;
    case SourceInputKind::multipleUrls:
        return SmartInputType::multipleUrls;
    case SourceInputKind::singleMedia:
        return SmartInputType::singleVideo;
    case SourceInputKind::collection:
        return SmartInputType::playlist;
    case SourceInputKind::search:
        return SmartInputType::searchKeyword;
    case SourceInputKind::channel:
        return SmartInputType::channel;
    case SourceInputKind::unsupported:
        break;
    }
    return SmartInputType::unsupportedUrl;
}

VideoPlatform UrlClassifierService::defaultDetectPlatform(const QString& url) {
    return PlatformDetector::detectPlatform(url);
}

SmartInputType UrlClassifierService::classify(const QString& text) const {
    return smartInputTypeOf(classifySource(text).inputKind);
}

SourceInputHint UrlClassifierService::classifySource(const QString& text) const {
    const QString normalized = Validators::normalizeDownloadableInput(text);
    if (normalized.isEmpty()) {
        return hint(QString(), SourceInputKind::empty, SourceKind::unknown, VideoPlatform::unknown, false);
    }
    const BatchImportResult parsed = BatchImportService::parseUrls(normalized);
    // One valid URL among two or more lines is enough for a batch.
    if (parsed.totalLines() >= 2 && parsed.hasValidUrls()) {
        return hint(normalized, SourceInputKind::multipleUrls, SourceKind::unknown, VideoPlatform::unknown, false);
    }
    if (parsed.isCleanSingle()) {
        return classifySingleUrl(parsed.urls.first());
    }
    // Whatever is neither a batch nor one clean URL becomes a YouTube search, including several
    // lines without a valid URL.
    SourceInputHint search =
        hint(normalized, SourceInputKind::search, SourceKind::search, VideoPlatform::youtube, true);
    search.searchText = normalized;
    return search;
}

SourceInputHint UrlClassifierService::classifySingleUrl(const QString& url) const {
    const std::optional<Uri> uri = Uri::tryParse(url);
    // Detection takes the text rather than the parsed Uri, so a platform is determined even when
    // parsing fails.
    const VideoPlatform platform = m_detectPlatform(url);
    // Shared by the two YouTube pages that name nothing to fetch: results without a search term
    // and a playlist page without a list value.
    const SourceInputHint neitherMediaNorSource =
        hint(url, SourceInputKind::unsupported, SourceKind::unknown, VideoPlatform::youtube, false);

    if (isYouTubeSearchUrl(uri)) {
        SourceInputHint search = hint(url, SourceInputKind::search, SourceKind::search, VideoPlatform::youtube, true);
        search.searchText = trimmedQueryValue(SafeUriQuery::safeQueryParametersAll(*uri), u"search_query"_s);
        return search;
    }
    // Has to follow the search test, which takes the results pages that have a term. Without this
    // exit the page could end up as single media below.
    if (isYouTubeResultsPath(uri)) {
        return neitherMediaNorSource;
    }
    if (const auto scope = youtubeChannelScope(uri)) {
        // A channel's "live" tab is treated as one media item, not as a list, but keeps its scope
        // so callers can recognise it.
        const bool live = *scope == SourceInputScope::liveAlias;
        SourceInputHint channel =
            hint(url, live ? SourceInputKind::singleMedia : SourceInputKind::channel,
                 live ? SourceKind::singleMedia : SourceKind::channel, VideoPlatform::youtube, true);
        channel.scopeOverride = *scope;
        return channel;
    }
    if (isInstagramProfileUrl(uri, platform)) {
        return hint(url, SourceInputKind::channel, SourceKind::author, VideoPlatform::instagram, true);
    }
    // YouTube channels have already returned above, so this handles handles and channel paths on
    // other hosts. It comes before the playlist test, so a channel link with a list parameter
    // stays a channel.
    if (isChannelUrl(url)) {
        return hint(url, SourceInputKind::channel, SourceKind::author, platform, true);
    }
    if (hasPlaylistQuery(uri)) {
        const QueryMapAll parameters = SafeUriQuery::safeQueryParametersAll(*uri);
        if (isPlaylistUrl(parameters)) {
            SourceInputHint collection =
                hint(url, SourceInputKind::collection, SourceKind::fixedCollection, platform, true);
            collection.anchor = youtubePlaylistAnchor(uri, parameters);
            return collection;
        }
    }
    // Reached only when no usable list value was found, since a filled one has returned above.
    if (isYouTubePlaylistPath(uri)) {
        return neitherMediaNorSource;
    }
    // Unsupported like the two YouTube pages above, but canProbe is true here and false there.
    if (platform == VideoPlatform::unknown) {
        return hint(url, SourceInputKind::unsupported, SourceKind::unknown, VideoPlatform::unknown, true);
    }
    return hint(url, SourceInputKind::singleMedia, SourceKind::singleMedia, platform, true);
}

} // namespace korvel
