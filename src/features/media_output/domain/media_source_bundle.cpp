/*
 * Describes a finished set of source files handed over for making an output: the files, the
 * streams chosen from them, the request, and the tags and edits that go along. Building a bundle
 * from values, from JSON or as one item of a collection ends in the same consistency check, so a
 * bundle that breaks a rule throws instead of coming into being. The schema version decides which
 * fields may be set, written and expected. Comparing the bundle with the files on disk is a
 * separate step that the caller has to run.
 */
#include "features/media_output/domain/media_source_bundle.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "core/utils/enum_names.h"
#include "core/utils/json_fields.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace korvel {
namespace {
// These texts are written to the bundle JSON and matched when it is read, so changing one makes
// stored bundles unreadable.
constexpr EnumNameTable<MediaSourceLayout, 3> kLayouts{"merged", "separate", "independent"};
constexpr EnumNameTable<MediaAssetRole, 3> kRoles{"media", "cover", "subtitle"};
constexpr EnumNameTable<MediaTrackType, 3> kTrackTypes{"video", "audio", "subtitle"};
// The bundle file names its writer; stored files depend on this exact text.
constexpr const char* kOwner = "dunvale-ffmpeg";

// Broken rules are reported as FormatError. Reading JSON can also raise JsonFieldTypeError for a
// wrong JSON type and ArgumentError for an unknown enum name, so callers of fromJson() have to
// expect all three.
[[noreturn]] void fail(const char* message) { throw FormatError(QString::fromLatin1(message)); }

// Equal size plus the presence of each listed key proves there are no extra keys, provided the
// list has no duplicates. With four keys listed, an object with a fifth fails on size and one with
// a misspelt key fails in the loop.
void requireKeys(const Json& json, const QStringList& keys)
{
    if (!json.is_object() || json.size() != size_t(keys.size()))
        fail("Missing or unknown media handoff field");
    for (const QString& key : keys) {
        if (!json.contains(key.toStdString()))
            fail("Missing or unknown media handoff field");
    }
}

template <class E, std::size_t N>
E enumValue(const EnumNameTable<E, N>& table, const Json& json, const char* key)
{
    const QString name = JsonFields::requiredText(json, key);
    const auto value = enumFromName(table, name);
    if (!value)
        throw ArgumentError(QStringLiteral("Unknown value"), QString::fromLatin1(key), name);
    return *value;
}

// Names are relative paths with forward slashes, so "subs/en.srt" is accepted and "../en.srt" is
// not.
bool validAssetName(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\:\\x{0000}]"));
    // Catches names of unfinished downloads where the word stands between dots or at an end:
    // "a.mp4.part" and "a.PART.mp4" are refused, "party.mp4" is accepted.
    static const QRegularExpression partial(QStringLiteral("(^|\\.)(part|ytdl|tmp)(\\.|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (name.isEmpty() || forbidden.match(name).hasMatch() || partial.match(name).hasMatch())
        return false;
    // Empty segments cover absolute names and doubled or trailing separators.
    for (const QString& segment : name.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
            return false;
    }
    return true;
}

// Uses ffprobe's own shape, with text under "tags", because fromJson() reads chapters back through
// MediaOutputChapter::fromJson().
Json chapterJson(const MediaOutputChapter& chapter)
{
    Json tags = Json::object();
    tags["title"] = chapter.title ? Json(chapter.title->toStdString()) : Json(nullptr);
    Json json = Json::object();
    json["start_time"] = chapter.start;
    json["end_time"] = chapter.end;
    json["tags"] = std::move(tags);
    return json;
}
} // namespace

QString toString(MediaSourceLayout value) { return enumName(kLayouts, value); }
QString toString(MediaAssetRole value) { return enumName(kRoles, value); }
QString toString(MediaTrackType value) { return enumName(kTrackTypes, value); }

MediaSourceAsset::MediaSourceAsset(qint64 bytes, QString name, MediaAssetRole role, std::optional<double> duration)
    : name(std::move(name))
    , role(role)
    , bytes(bytes)
    , durationSeconds(duration)
{
    // The name parameter has been moved from by now, so the check must use the member. An unknown
    // duration is allowed, but a stated one must be finite and above zero, and an empty file is
    // refused.
    if (!validAssetName(this->name) || bytes <= 0 || (duration && (!std::isfinite(*duration) || *duration <= 0)))
        fail("Invalid completed source asset");
}

Json MediaSourceAsset::toJson() const
{
    Json json = Json::object();
    json["name"] = name.toStdString();
    json["role"] = toString(role).toStdString();
    json["bytes"] = bytes;
    // Written as null when unknown, not left out, because fromJson() demands exactly these four
    // keys.
    json["durationSeconds"] = durationSeconds ? Json(*durationSeconds) : Json(nullptr);
    return json;
}

MediaSourceAsset MediaSourceAsset::fromJson(const Json& json)
{
    requireKeys(json, {QStringLiteral("name"), QStringLiteral("role"), QStringLiteral("bytes"), QStringLiteral("durationSeconds")});
    // The braces call the constructor, so an asset read from JSON passes the same name, size and
    // duration checks as one built in code.
    return {JsonFields::requiredInteger(json, "bytes"), JsonFields::requiredText(json, "name"), enumValue(kRoles, json, "role"),
            JsonFields::optionalNumber(json, "durationSeconds")};
}

Json MediaSelectedTrack::toJson() const
{
    Json json = Json::object();
    json["asset"] = asset.toStdString();
    json["index"] = index;
    json["type"] = toString(type).toStdString();
    json["identity"] = identity.toStdString();
    json["language"] = language ? Json(language->toStdString()) : Json(nullptr);
    return json;
}

MediaSelectedTrack MediaSelectedTrack::fromJson(const Json& json)
{
    requireKeys(json, {QStringLiteral("asset"), QStringLiteral("index"), QStringLiteral("type"), QStringLiteral("identity"),
                       QStringLiteral("language")});
    const qint64 index = JsonFields::requiredInteger(json, "index");
    // Only the int range is tested here, to protect the cast below. A negative index still gets
    // through and is refused by check() once the bundle is built.
    if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max())
        throw JsonFieldTypeError(QStringLiteral("Expected an integer for \"index\""));
    return {JsonFields::requiredText(json, "asset"), int(index), enumValue(kTrackTypes, json, "type"),
            JsonFields::requiredText(json, "identity"), JsonFields::optionalText(json, "language")};
}

MediaSourceBundle::MediaSourceBundle(QList<MediaSourceAsset> assets, MediaSourceLayout layout, MediaOutputRequest request,
                                     QMap<QString, QString> tags, QList<MediaSelectedTrack> tracks, Options options)
    : m_layout(layout)
    , m_assets(std::move(assets))
    , m_tracks(std::move(tracks))
    , m_request(std::move(request))
    , m_tags(std::move(tags))
    , m_options(std::move(options))
{
    // Runs after the members are filled, since the rules compare them with each other. If it
    // throws, no bundle exists.
    check();
}

// Fields newer than the bundle's schema version are refused here, because toJson() leaves most of
// them out for older versions and they would be lost without notice. Chapters in a version 2
// bundle, for instance, would simply vanish from the file.
void MediaSourceBundle::check() const
{
    const int version = m_options.schemaVersion;
    const bool edit = hasContentEdit();
    if (version < 1 || version > 6)
        fail("Unsupported media handoff version");
    if (m_options.splitChaptersAfterEdit && (version < 6 || !edit || m_layout != MediaSourceLayout::merged))
        fail("Invalid post-edit chapter split");
    if ((version < 4 && edit) || m_options.excludedRanges.size() > 1024)
        fail("Content edit cannot be downgraded");
    try {
        m_request.check();
    } catch (const FormatError&) {
        fail("Invalid output request");
    }
    if (version < 3 && !m_options.chapters.isEmpty())
        fail("Invalid frozen chapters");
    // One bad chapter fails the whole bundle, unlike validOnly(), which drops it. Chapters taken
    // from a probe therefore need to pass through validOnly() first.
    for (const MediaOutputChapter& chapter : m_options.chapters) {
        if (!chapter.valid())
            fail("Invalid frozen chapters");
    }
    if (version == 1 && (m_request.playbackTarget || m_request.coverSidecar))
        fail("Output intent cannot be downgraded");
    const auto isMediaAsset = [&](const QString& name) {
        return std::any_of(m_assets.begin(), m_assets.end(),
                           [&](const MediaSourceAsset& a) { return a.role == MediaAssetRole::media && a.name == name; });
    };
    // Windows are keyed by the media file they belong to, not by the subtitle file. They need
    // embedded delivery and cannot be combined with a content edit.
    if (!m_options.subtitleWindows.empty()) {
        bool ok = version >= 6 && !edit && m_request.subtitleDelivery == MediaSubtitleDelivery::embedded;
        for (auto it = m_options.subtitleWindows.begin(); ok && it != m_options.subtitleWindows.end(); ++it)
            ok = isMediaAsset(it->first);
        if (!ok)
            fail("Invalid frozen subtitle windows");
    }
    // The kind of track the output cannot do without: audio for an audio-only request, video
    // otherwise.
    const MediaTrackType primary = m_request.audioOnly ? MediaTrackType::audio : MediaTrackType::video;
    const auto hasPrimaryTrack = [&](const QString& name) {
        return std::any_of(m_tracks.begin(), m_tracks.end(),
                           [&](const MediaSelectedTrack& t) { return t.asset == name && t.type == primary; });
    };
    const auto hasTrack = [&](const QString& name) {
        return std::any_of(m_tracks.begin(), m_tracks.end(), [&](const MediaSelectedTrack& t) { return t.asset == name; });
    };
    const qsizetype mediaCount = std::count_if(m_assets.begin(), m_assets.end(),
                                               [](const MediaSourceAsset& a) { return a.role == MediaAssetRole::media; });
    if (m_layout == MediaSourceLayout::independent) {
        // The first asset has to be media because independentItem() compares its name to decide
        // which item receives the chapters. At most 32 media files and 40 assets in all are
        // accepted, so a full 32 leave room for 8 covers and subtitles.
        bool ok = version >= 5 && !edit && mediaCount <= 32 && m_assets.size() <= 40 && !m_assets.isEmpty()
            && m_assets.first().role == MediaAssetRole::media;
        if (ok && version < 6 && m_request.subtitleDelivery != MediaSubtitleDelivery::sidecar)
            ok = std::none_of(m_assets.begin(), m_assets.end(),
                              [](const MediaSourceAsset& a) { return a.role == MediaAssetRole::subtitle; });
        // Each media file becomes an output of its own, so each needs its own primary track. For
        // the other layouts, one such track in the whole bundle is enough.
        for (const MediaSourceAsset& a : m_assets) {
            if (ok && a.role == MediaAssetRole::media)
                ok = hasPrimaryTrack(a.name);
        }
        if (!ok)
            fail("Invalid independent media collection");
    }
    // A merged bundle has exactly one media file; the other layouts need at least one.
    if (mediaCount < 1 || (m_layout == MediaSourceLayout::merged && mediaCount != 1))
        fail("Invalid source bundle");
    // Tracks, subtitle windows and collection items refer to assets by name, so a duplicate would
    // make those references ambiguous.
    QSet<QString> names;
    for (const MediaSourceAsset& a : m_assets) {
        if (names.contains(a.name))
            fail("Invalid source bundle");
        names.insert(a.name);
    }
    if (m_tracks.isEmpty())
        fail("Invalid source bundle");
    // Keys are compared as they stand, so "Title" is refused where "title" passes. Tags from a
    // probe are already in lower case.
    for (auto it = m_tags.begin(); it != m_tags.end(); ++it) {
        if (!mediaTagKeys().contains(it.key()))
            fail("Invalid source bundle");
    }
    if (version == 1 && m_request.cover
        && std::none_of(m_assets.begin(), m_assets.end(), [](const MediaSourceAsset& a) { return a.role == MediaAssetRole::cover; }))
        fail("Invalid source bundle");
    // Stream indexes count per file, so index 0 may occur once in each asset but the same asset
    // and index may not be chosen twice. Identities must be unique across the whole bundle.
    QSet<QPair<QString, int>> references;
    QSet<QString> identities;
    for (const MediaSelectedTrack& track : m_tracks) {
        const auto asset = std::find_if(m_assets.begin(), m_assets.end(), [&](const MediaSourceAsset& a) { return a.name == track.asset; });
        // Covers supply no tracks and subtitle files supply only subtitle tracks, while a media
        // file may supply any kind, except video in an audio-only request. The asset lookup is
        // tested first because the following terms dereference it.
        const bool ok = asset != m_assets.end() && asset->role != MediaAssetRole::cover
            && (asset->role != MediaAssetRole::subtitle || track.type == MediaTrackType::subtitle) && track.index >= 0
            && !track.identity.trimmed().isEmpty() && !references.contains({track.asset, track.index})
            && !identities.contains(track.identity) && !(m_request.audioOnly && track.type == MediaTrackType::video);
        if (!ok)
            fail("Invalid selected stream reference");
        references.insert({track.asset, track.index});
        identities.insert(track.identity);
    }
    // Needs a primary track somewhere and a chosen track from each media file. With a.mp4 for
    // video and a.m4a for audio, choosing only the video stream fails because a.m4a is unused.
    // Subtitle files without a track are accepted from version 3 on.
    bool covered = std::any_of(m_tracks.begin(), m_tracks.end(), [&](const MediaSelectedTrack& t) { return t.type == primary; });
    for (const MediaSourceAsset& a : m_assets) {
        if (covered && (a.role == MediaAssetRole::media || (version < 3 && a.role == MediaAssetRole::subtitle)))
            covered = hasTrack(a.name);
    }
    if (!covered)
        fail("Source bundle has unselected or missing media");
}

// The set of keys has to match what fromJson() expects for the same version, since it refuses
// missing and unknown ones. A field added here needs its key added there too.
Json MediaSourceBundle::toJson() const
{
    const int version = m_options.schemaVersion;
    Json json = Json::object();
    json["version"] = version;
    json["owner"] = kOwner;
    json["layout"] = toString(m_layout).toStdString();
    Json assets = Json::array();
    for (const MediaSourceAsset& a : m_assets)
        assets.push_back(a.toJson());
    json["assets"] = std::move(assets);
    Json tracks = Json::array();
    for (const MediaSelectedTrack& t : m_tracks)
        tracks.push_back(t.toJson());
    json["tracks"] = std::move(tracks);
    json["request"] = m_request.toJson(version);
    Json tags = Json::object();
    for (auto it = m_tags.begin(); it != m_tags.end(); ++it)
        tags[it.key().toStdString()] = it.value().toStdString();
    json["tags"] = std::move(tags);
    if (version >= 6) {
        Json windows = Json::object();
        for (const auto& [name, window] : m_options.subtitleWindows)
            windows[name.toStdString()] = window.toJson();
        json["subtitleWindows"] = std::move(windows);
    }
    // From version 4 the key is written even without a range, as null, because the reader requires
    // it.
    if (version >= 4)
        json["contentRange"] = m_options.contentRange ? m_options.contentRange->toJson() : Json(nullptr);
    // Needs no version test, because check() accepts this flag only from version 6.
    if (m_options.splitChaptersAfterEdit)
        json["splitChaptersAfterEdit"] = true;
    if (version >= 4 && !m_options.excludedRanges.isEmpty()) {
        Json excluded = Json::array();
        for (const MediaContentRange& r : m_options.excludedRanges)
            excluded.push_back(r.toJson());
        json["excludedRanges"] = std::move(excluded);
    }
    if (version >= 3) {
        Json chapters = Json::array();
        for (const MediaOutputChapter& c : m_options.chapters)
            chapters.push_back(chapterJson(c));
        json["chapters"] = std::move(chapters);
    }
    return json;
}

MediaSourceBundle MediaSourceBundle::fromJson(const Json& json)
{
    if (!json.is_object())
        fail("Missing or unknown media handoff field");
    // The version comes first because it decides which keys are legal. A missing or unreadable one
    // becomes 0 and is refused below.
    const auto versionValue = json.contains("version") ? JsonFields::integerValue(json["version"]) : std::nullopt;
    const qint64 v = versionValue.value_or(0);
    QStringList keys{QStringLiteral("version"), QStringLiteral("owner"), QStringLiteral("layout"), QStringLiteral("assets"),
                     QStringLiteral("tracks"), QStringLiteral("request"), QStringLiteral("tags")};
    // This key and "excludedRanges" are left out when unused, so they are expected only if
    // present. A version 6 bundle thus has 10 keys at least and 12 at most.
    if (v > 5 && json.contains("splitChaptersAfterEdit"))
        keys << QStringLiteral("splitChaptersAfterEdit");
    if (v > 5)
        keys << QStringLiteral("subtitleWindows");
    if (v > 3)
        keys << QStringLiteral("contentRange");
    if (v > 3 && json.contains("excludedRanges"))
        keys << QStringLiteral("excludedRanges");
    if (v > 2)
        keys << QStringLiteral("chapters");
    // Must come before the direct json["..."] lookups below: on a const object, looking up a
    // missing key is undefined behaviour in the JSON library.
    requireKeys(json, keys);
    // The version is still 64 bits wide here, so a huge number is refused before it is narrowed to
    // int.
    if (v < 1 || v > 6 || !json["owner"].is_string() || json["owner"].get<std::string>() != kOwner)
        fail("Unsupported media handoff version or owner");
    const int version = int(v);
    Options options;
    options.schemaVersion = version;
    QList<MediaSourceAsset> assets;
    for (const Json& a : JsonFields::requireArray(JsonFields::required(json, "assets"), "assets"))
        assets.append(MediaSourceAsset::fromJson(a));
    QList<MediaSelectedTrack> tracks;
    for (const Json& t : JsonFields::requireArray(JsonFields::required(json, "tracks"), "tracks"))
        tracks.append(MediaSelectedTrack::fromJson(t));
    const MediaOutputRequest request = MediaOutputRequest::fromJson(json["request"], version);
    QMap<QString, QString> tags;
    const Json& tagJson = json["tags"];
    if (!tagJson.is_object())
        throw JsonFieldTypeError(QStringLiteral("Expected an object for \"tags\""));
    // Only the value types are tested here; check() decides which tag keys are allowed.
    for (auto it = tagJson.begin(); it != tagJson.end(); ++it) {
        if (!it.value().is_string())
            throw JsonFieldTypeError(QStringLiteral("Expected a text tag value"));
        tags.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    }
    if (version >= 6) {
        const Json& windows = json["subtitleWindows"];
        if (!windows.is_object())
            throw JsonFieldTypeError(QStringLiteral("Expected an object for \"subtitleWindows\""));
        for (auto it = windows.begin(); it != windows.end(); ++it)
            options.subtitleWindows.emplace(QString::fromStdString(it.key()), MediaSubtitleWindow::fromJson(it.value()));
        options.splitChaptersAfterEdit = JsonFields::optionalBool(json, "splitChaptersAfterEdit").value_or(false);
    }
    if (version >= 4) {
        if (!json["contentRange"].is_null())
            options.contentRange = MediaContentRange::fromJson(json["contentRange"]);
        // A null list is read as no excluded ranges, the same as a missing key.
        if (json.contains("excludedRanges") && !json["excludedRanges"].is_null()) {
            for (const Json& r :
                 JsonFields::requireArray(JsonFields::required(json, "excludedRanges"), "excludedRanges"))
                options.excludedRanges.append(MediaContentRange::fromJson(r));
        }
    }
    if (version >= 3) {
        for (const Json& c : JsonFields::requireArray(JsonFields::required(json, "chapters"), "chapters")) {
            // Only the object shape is tested here. A chapter without a start time is read as NaN,
            // and check() then refuses the whole bundle.
            if (!c.is_object())
                throw JsonFieldTypeError(QStringLiteral("Expected a chapter object"));
            options.chapters.append(MediaOutputChapter::fromJson(c));
        }
    }
    const auto layout = enumValue(kLayouts, json, "layout");
    return MediaSourceBundle(assets, layout, request, tags, tracks, options);
}

// Before version 3 each listed file is needed. Later, covers and subtitles are needed only if they
// are to be delivered as separate files, so one meant for embedding may be missing without
// blocking the output.
bool MediaSourceBundle::requiresAsset(const MediaSourceAsset& asset) const
{
    if (m_options.schemaVersion < 3)
        return true;
    switch (asset.role) {
    case MediaAssetRole::media:
        return true;
    case MediaAssetRole::cover:
        return m_request.coverSidecar;
    case MediaAssetRole::subtitle:
        break;
    }
    return m_request.subtitleDelivery == MediaSubtitleDelivery::sidecar;
}

MediaSourceBundle MediaSourceBundle::independentItem(const QString& itemName) const
{
    if (m_layout != MediaSourceLayout::independent)
        throw StateError(QStringLiteral("Only an independent collection has media items"));
    const auto item = std::find_if(m_assets.begin(), m_assets.end(), [&](const MediaSourceAsset& a) {
        return a.role == MediaAssetRole::media && a.name == itemName;
    });
    if (item == m_assets.end())
        throw StateError(QStringLiteral("Unknown media item"));
    const bool first = m_assets.first().name == itemName;
    const bool embedded = m_request.subtitleDelivery == MediaSubtitleDelivery::embedded;
    QList<MediaSourceAsset> assets{*item};
    for (const MediaSourceAsset& a : m_assets) {
        // Covers go to every item. Subtitle files go to the first item and to those with a window
        // of their own, and to none when subtitles are delivered as sidecars.
        if (a.role == MediaAssetRole::cover
            || (a.role == MediaAssetRole::subtitle && embedded && (first || m_options.subtitleWindows.count(itemName) > 0)))
            assets << a;
    }
    QList<MediaSelectedTrack> tracks;
    // Tracks of other assets, subtitle files included, are left behind, because check() would
    // refuse a track whose asset is not in the new bundle.
    for (const MediaSelectedTrack& t : m_tracks) {
        if (t.asset == itemName)
            tracks << t;
    }
    MediaOutputRequest request = m_request;
    // Sidecar files are not asked for per item, and check() accepts subtitle windows only with
    // embedded delivery.
    request.subtitleDelivery = MediaSubtitleDelivery::embedded;
    request.coverSidecar = false;
    request.chapters = m_request.chapters && first;
    // Writing and rereading the request puts the changed fields through its own checks before it
    // is used.
    request = MediaOutputRequest::fromJson(request.toJson(6), 6);
    Options options;
    // Chapters follow the request flag set above: both stay with the first item, so later items do
    // not repeat them.
    options.chapters = first ? m_options.chapters : QList<MediaOutputChapter>{};
    if (const auto it = m_options.subtitleWindows.find(itemName); it != m_options.subtitleWindows.end())
        options.subtitleWindows.emplace(itemName, it->second);
    return MediaSourceBundle(assets, MediaSourceLayout::merged, request, m_tags, tracks, options);
}

// Returns the resolved paths in the order of the assets and throws at the first one that does not
// fit. It has to run while the files are in place, as it looks at the disk at the time of the
// call.
QStringList MediaSourceBundle::validateFiles(const QString& workspace) const
{
    // The canonical path is empty if the folder does not exist. It also has symbolic links
    // resolved, which the prefix test below relies on.
    const QString root = QFileInfo(workspace).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        throw StateError(QStringLiteral("Source workspace or asset is unavailable"));
    QStringList resolved;
    for (const MediaSourceAsset& asset : m_assets) {
        const QString joined = QDir(root).filePath(asset.name);
        const QFileInfo info(joined);
        if (!info.exists())
            throw StateError(QStringLiteral("Source workspace or asset is unavailable"));
        const QString path = info.canonicalFilePath();
        if (path.isEmpty())
            throw StateError(QStringLiteral("Source workspace or asset is unavailable"));
        const QFileInfo target(path);
        // The separator matters: with the root "/work", a plain prefix test would also accept
        // "/work2/a.mp4". Since links are resolved, one inside the workspace that points elsewhere
        // fails as well.
        const bool inside = path.startsWith(root + QLatin1Char('/'));
        // Two names that resolve to the same file count as a duplicate. The size must equal the
        // recorded byte count, which catches a file that was cut short or has grown since.
        if (!inside || resolved.contains(path) || !target.isFile() || target.size() != asset.bytes)
            throw StateError(QStringLiteral("Source is outside workspace, duplicated or incomplete"));
        resolved << path;
    }
    return resolved;
}

} // namespace korvel
