/*
 * Checks the rules a source bundle enforces when it is built, written to JSON, read back and
 * compared with files on disk. Small builders produce a valid bundle, and each case then spoils a
 * part of it and compares the error text or type. Messages are compared word for word, because
 * several rules share an exception type and only the text shows which one refused. The last slots
 * split a collection into its items and run the file check against a temporary directory.
 */
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/media_output/domain/media_source_bundle.h"
#include "media_fixtures.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
MediaOutputRequest mp4Request()
{
    MediaOutputRequest r;
    r.container = QStringLiteral("mp4");
    return r;
}

// Ten bytes is the default size, and the file check further down writes a v.mp4 of exactly that
// length.
MediaSourceAsset media(const QString& name, qint64 bytes = 10) { return {bytes, name, MediaAssetRole::media}; }

MediaSelectedTrack track(const QString& asset, int index, MediaTrackType type)
{
    return {asset, index, type, toString(type) + QLatin1Char(':') + QString::number(index) + QLatin1Char('@') + asset, {}};
}

// The baseline for most cases: one media file with a video and an audio track, then a cover, then
// a subtitle. Tests reach the assets by position (0, 1, 2) and depend on the sizes 10, 5 and 3, so
// changing either here breaks them.
MediaSourceBundle merged(MediaSourceBundleOptions options = {})
{
    return MediaSourceBundle({media(QStringLiteral("v.mp4")), {5, QStringLiteral("cover.jpg"), MediaAssetRole::cover},
                              {3, QStringLiteral("subs/en.srt"), MediaAssetRole::subtitle}},
                             MediaSourceLayout::merged, mp4Request(), {{QStringLiteral("title"), QStringLiteral("T")}},
                             {track(QStringLiteral("v.mp4"), 0, MediaTrackType::video), track(QStringLiteral("v.mp4"), 1, MediaTrackType::audio)},
                             options);
}

// Builds independent items named item0.mp4, item1.mp4 and so on, each with one video track, and
// puts the extra assets after them. Chapters are requested so that splitting can show which item
// keeps them.
MediaSourceBundle collection(int items, QList<MediaSourceAsset> extra = {}, MediaSourceBundleOptions options = {})
{
    QList<MediaSourceAsset> assets;
    QList<MediaSelectedTrack> tracks;
    for (int i = 0; i < items; ++i) {
        const QString name = QStringLiteral("item%1.mp4").arg(i);
        assets << media(name);
        tracks << track(name, 0, MediaTrackType::video);
    }
    assets << extra;
    auto request = mp4Request();
    request.chapters = true;
    return MediaSourceBundle(assets, MediaSourceLayout::independent, request, {}, tracks, options);
}
} // namespace

class MediaSourceBundleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void assetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        // Rejected are dot, empty and parent segments, absolute and drive paths, backslashes, and
        // names with a temporary-file marker. The marker is found in any letter case and also in
        // the middle, as in x.TMP.mp4.
        for (const char* bad : {"a/./b.mp4", "../b.mp4", "/b.mp4", "C:/b.mp4", "b.mp4.PART", "b.ytdl", "tmp.mp4", "a//b.mp4",
                                "a/", "a\\b.mp4", "x.TMP.mp4", ""})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false;
        // Similar names must still pass: parts.mp4 only begins like a marker, and in part/b.mp4
        // the word is a directory.
        for (const char* good : {"parts.mp4", "part/b.mp4", "v.mp4", "sub/dir/clip.webm"})
            QTest::newRow(good) << QString::fromLatin1(good) << true;
    }
    void assetNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        // An empty string means that no FormatError was thrown, so emptiness has to equal the
        // valid column.
        QCOMPARE(failure<FormatError>([&] { MediaSourceAsset(1, name, MediaAssetRole::media); }).isEmpty(), valid);
    }

    void assetValues()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, MediaSourceAsset(0, QStringLiteral("a.mp4"), MediaAssetRole::media));
        // NaN needs its own case because each ordered comparison with it is false, so a plain "not
        // above zero" test would let it through.
        QVERIFY_THROWS_EXCEPTION(FormatError, MediaSourceAsset(1, QStringLiteral("a.mp4"), MediaAssetRole::media, qQNaN()));
        QVERIFY_THROWS_EXCEPTION(FormatError, MediaSourceAsset(1, QStringLiteral("a.mp4"), MediaAssetRole::media, 0.0));
    }

    void roundTrip()
    {
        MediaSourceBundleOptions options;
        options.chapters = {{0, 5, QStringLiteral("Intro")}};
        const auto bundle = merged(options);
        const Json json = bundle.toJson();
        // 61 characters reach into the word "assets", which pins the version, the owner, the
        // layout and the order of the keys as written.
        QCOMPARE(QString::fromStdString(json.dump()).left(61), QStringLiteral("{\"version\":6,\"owner\":\"dunvale-ffmpeg\",\"layout\":\"merged\",\"asse"));
        // Unused edit fields are left out altogether, while an unset content range is still
        // written as null.
        QVERIFY(!json.contains("splitChaptersAfterEdit"));
        QVERIFY(!json.contains("excludedRanges"));
        QVERIFY(json["contentRange"].is_null());
        const auto back = MediaSourceBundle::fromJson(json);
        QVERIFY(back.toJson() == json);
        QCOMPARE(back.chapters().first().title, QStringLiteral("Intro"));
        // A field the writer omits may still be present with its default value; an explicit false
        // reads the same as no field.
        Json withFalse = json;
        withFalse["splitChaptersAfterEdit"] = false;
        QVERIFY(!MediaSourceBundle::fromJson(withFalse).splitChaptersAfterEdit());
    }

    void strictReading()
    {
        // Turns a current bundle into a version 3 one by hand: the later keys are erased and the
        // request is written in its own version 3 form. Changing only the number would fail on the
        // field check.
        Json v3 = merged().toJson();
        v3["version"] = 3;
        v3.erase("subtitleWindows");
        v3.erase("contentRange");
        v3["request"] = mp4Request().toJson(3);
        QCOMPARE(MediaSourceBundle::fromJson(v3).schemaVersion(), 3);
        Json extra = v3;
        // The presence of the key is what counts. Even an empty list is refused, because version 3
        // does not know the field.
        extra["excludedRanges"] = Json::array();
        QCOMPARE(failure<FormatError>([&] { MediaSourceBundle::fromJson(extra); }), QStringLiteral("Missing or unknown media handoff field"));
        Json v4 = v3;
        v4["version"] = 4;
        QCOMPARE(failure<FormatError>([&] { MediaSourceBundle::fromJson(v4); }), QStringLiteral("Missing or unknown media handoff field"));
        // From version 4 the content range must be present, but null is enough to satisfy the
        // check.
        v4["contentRange"] = nullptr;
        QCOMPARE(MediaSourceBundle::fromJson(v4).schemaVersion(), 4);
        Json owner = merged().toJson();
        // One letter differs in case, so the owner must match exactly.
        owner["owner"] = "dunvale-ffmpeG";
        QCOMPARE(failure<FormatError>([&] { MediaSourceBundle::fromJson(owner); }), QStringLiteral("Unsupported media handoff version or owner"));
        Json seven = merged().toJson();
        seven["version"] = 7;
        QCOMPARE(failure<FormatError>([&] { MediaSourceBundle::fromJson(seven); }), QStringLiteral("Unsupported media handoff version or owner"));
        Json textVersion = merged().toJson();
        // A version of the wrong type is reported as a field problem, not as an unsupported
        // version such as 7 above.
        textVersion["version"] = "6";
        QCOMPARE(failure<FormatError>([&] { MediaSourceBundle::fromJson(textVersion); }), QStringLiteral("Missing or unknown media handoff field"));
        Json badAsset = merged().toJson();
        badAsset["assets"][0]["bytes"] = "10";
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, MediaSourceBundle::fromJson(badAsset));
        Json badRole = merged().toJson();
        badRole["assets"][0]["role"] = "poster";
        // An unknown role raises ArgumentError, a wrongly typed size JsonFieldTypeError, and a
        // document that is not an object FormatError.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, MediaSourceBundle::fromJson(badRole));
        QVERIFY_THROWS_EXCEPTION(FormatError, MediaSourceBundle::fromJson(Json::array()));
        Json hugeBytes = merged().toJson();
        hugeBytes["assets"][0]["bytes"] = 1e30;
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, MediaSourceBundle::fromJson(hugeBytes));
        Json hugeIndex = merged().toJson();
        hugeIndex["tracks"][0]["index"] = 99999999999;
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, MediaSourceBundle::fromJson(hugeIndex));
        Json unsignedBytes = merged().toJson();
        // This is 2^64 - 1, which would turn into -1 if it were simply converted to a signed
        // 64-bit size.
        unsignedBytes["assets"][0]["bytes"] = Json::parse("18446744073709551615");
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, MediaSourceBundle::fromJson(unsignedBytes));
        Json hostileName = merged().toJson();
        hostileName["assets"][0]["name"] = "../../etc/passwd";
        // The track is renamed together with the asset so that its reference still resolves,
        // leaving the asset name as the thing refused.
        hostileName["tracks"][0]["asset"] = "../../etc/passwd";
        QCOMPARE(failure<FormatError>([&] { MediaSourceBundle::fromJson(hostileName); }), QStringLiteral("Invalid completed source asset"));
    }

    void invariants()
    {
        QCOMPARE(failure<FormatError>([] {
                     MediaSourceBundle({media(QStringLiteral("a.mp4")), media(QStringLiteral("b.mp4"))}, MediaSourceLayout::merged,
                                       mp4Request(), {}, {track(QStringLiteral("a.mp4"), 0, MediaTrackType::video)});
                 }),
                 QStringLiteral("Invalid source bundle"));
        // 33 items fail although 40 assets are accepted below, so the items have a limit of their
        // own.
        QCOMPARE(failure<FormatError>([] { collection(33); }), QStringLiteral("Invalid independent media collection"));
        QList<MediaSourceAsset> covers;
        for (int i = 0; i < 9; ++i)
            covers << MediaSourceAsset(1, QStringLiteral("c%1.jpg").arg(i), MediaAssetRole::cover);
        // 32 items with 9 covers make 41 assets and fail; with 8 covers they make 40 and pass.
        QCOMPARE(failure<FormatError>([&] { collection(32, covers); }), QStringLiteral("Invalid independent media collection"));
        QCOMPARE(collection(32, covers.mid(0, 8)).assets().size(), 40);
        MediaSourceBundleOptions cuts;
        // The ranges run 0 to 5, 10 to 15 and so on, in order and without overlap, so neither
        // order nor overlap can cause the refusal.
        for (int i = 0; i < 1025; ++i)
            cuts.excludedRanges << MediaContentRange(i * 10, i * 10 + 5);
        QCOMPARE(failure<FormatError>([&] { merged(cuts); }), QStringLiteral("Content edit cannot be downgraded"));
        MediaSourceBundleOptions split;
        // Splitting after an edit requires an edit. Without a content range it is refused, and
        // with 0 to 10 set the same options are accepted.
        split.splitChaptersAfterEdit = true;
        QCOMPARE(failure<FormatError>([&] { merged(split); }), QStringLiteral("Invalid post-edit chapter split"));
        split.contentRange = MediaContentRange(0, 10);
        QVERIFY(merged(split).splitChaptersAfterEdit());
        MediaSourceBundleOptions badChapter;
        // The chapter ends at 1, before its start at 5.
        badChapter.chapters = {{5, 1, {}}};
        QCOMPARE(failure<FormatError>([&] { merged(badChapter); }), QStringLiteral("Invalid frozen chapters"));
        MediaSourceBundleOptions window;
        // The window itself is well formed, but it is tied to the cover instead of a subtitle.
        window.subtitleWindows.emplace(QStringLiteral("cover.jpg"), MediaSubtitleWindow(0, 10));
        QCOMPARE(failure<FormatError>([&] { merged(window); }), QStringLiteral("Invalid frozen subtitle windows"));

        // Builds a bundle from fixed assets, one media file and one cover, so the track list and
        // the request are the only things that vary. It returns the message of the refusal.
        const auto tracks = [](QList<MediaSelectedTrack> list, MediaOutputRequest request = mp4Request()) {
            return failure<FormatError>([&] {
                MediaSourceBundle({media(QStringLiteral("v.mp4")), {5, QStringLiteral("c.jpg"), MediaAssetRole::cover}},
                                  MediaSourceLayout::merged, request, {}, list);
            });
        };
        // Four ways to get the same message: two streams sharing an identity, one index selected
        // under two types, a track that points at the cover, and a video track in an audio-only
        // request.
        auto dup = track(QStringLiteral("v.mp4"), 1, MediaTrackType::audio);
        dup.identity = track(QStringLiteral("v.mp4"), 0, MediaTrackType::video).identity;
        QCOMPARE(tracks({track(QStringLiteral("v.mp4"), 0, MediaTrackType::video), dup}), QStringLiteral("Invalid selected stream reference"));
        QCOMPARE(tracks({track(QStringLiteral("v.mp4"), 0, MediaTrackType::video), track(QStringLiteral("v.mp4"), 0, MediaTrackType::audio)}),
                 QStringLiteral("Invalid selected stream reference"));
        QCOMPARE(tracks({track(QStringLiteral("c.jpg"), 0, MediaTrackType::video)}), QStringLiteral("Invalid selected stream reference"));
        auto audio = mp4Request();
        audio.container = QStringLiteral("m4a");
        audio.audioOnly = true;
        QCOMPARE(tracks({track(QStringLiteral("v.mp4"), 0, MediaTrackType::video)}, audio), QStringLiteral("Invalid selected stream reference"));
        // The reference itself is sound here, but an audio track alone does not satisfy a request
        // that is not audio-only, so a different message results.
        QCOMPARE(tracks({track(QStringLiteral("v.mp4"), 1, MediaTrackType::audio)}), QStringLiteral("Source bundle has unselected or missing media"));
        auto cover = mp4Request();
        cover.cover = true;
        MediaSourceBundleOptions v1;
        v1.schemaVersion = 1;
        QCOMPARE(failure<FormatError>([&] {
                     MediaSourceBundle({media(QStringLiteral("v.mp4"))}, MediaSourceLayout::merged, cover, {},
                                       {track(QStringLiteral("v.mp4"), 0, MediaTrackType::video)}, v1);
                 }),
                 QStringLiteral("Invalid source bundle"));
        QCOMPARE(failure<FormatError>([&] {
                     // The key differs from the accepted "title" only by its capital letter.
                     MediaSourceBundle({media(QStringLiteral("v.mp4"))}, MediaSourceLayout::merged, mp4Request(),
                                       {{QStringLiteral("Title"), QStringLiteral("x")}}, {track(QStringLiteral("v.mp4"), 0, MediaTrackType::video)});
                 }),
                 QStringLiteral("Invalid source bundle"));
    }

    void requiredAssetsAndItems()
    {
        const auto bundle = merged();
        // The default request asks for neither cover nor subtitles, so only the media file is
        // required, even though the bundle lists all three.
        QVERIFY(bundle.requiresAsset(bundle.assets()[0]));
        QVERIFY(!bundle.requiresAsset(bundle.assets()[1]));
        QVERIFY(!bundle.requiresAsset(bundle.assets()[2]));
        QCOMPARE(failure<StateError>([&] { bundle.independentItem(QStringLiteral("v.mp4")); }),
                 QStringLiteral("Only an independent collection has media items"));
        MediaSourceBundleOptions options;
        options.chapters = {{0, 1, {}}};
        // What the collection shares goes to the first item alone: item0 gets the subtitle as a
        // second asset and the chapter. item2 has just its own file, and its request has chapters
        // switched off so that it agrees with the empty list.
        const auto items = collection(3, {{2, QStringLiteral("all.srt"), MediaAssetRole::subtitle}}, options);
        const auto first = items.independentItem(QStringLiteral("item0.mp4"));
        QCOMPARE(first.assets().size(), 2);
        QCOMPARE(first.chapters().size(), 1);
        QVERIFY(first.request().chapters);
        const auto later = items.independentItem(QStringLiteral("item2.mp4"));
        QCOMPARE(later.assets().size(), 1);
        QVERIFY(later.chapters().isEmpty());
        QVERIFY(!later.request().chapters);
    }

    void validateFiles()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const auto write = [](const QString& path, int bytes) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(bytes, 'x'));
        };
        // The byte counts repeat the sizes declared in the baseline bundle, since the check
        // compares them.
        write(dir.filePath(QStringLiteral("v.mp4")), 10);
        write(dir.filePath(QStringLiteral("cover.jpg")), 5);
        write(dir.filePath(QStringLiteral("subs/en.srt")), 3);
        const auto bundle = merged();
        QCOMPARE(bundle.validateFiles(dir.path()).size(), 3);
        // Four bytes where three are declared; one byte too many is enough to fail.
        write(dir.filePath(QStringLiteral("subs/en.srt")), 4);
        QCOMPARE(failure<StateError>([&] { bundle.validateFiles(dir.path()); }),
                 QStringLiteral("Source is outside workspace, duplicated or incomplete"));
        // The linked file has the right size of 3, so its place outside the workspace is the only
        // thing wrong.
        write(outside.filePath(QStringLiteral("en.srt")), 3);
        // The old file has to go first, because QFile::link does not replace an existing one.
        QFile::remove(dir.filePath(QStringLiteral("subs/en.srt")));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("en.srt")), dir.filePath(QStringLiteral("subs/en.srt"))));
        QCOMPARE(failure<StateError>([&] { bundle.validateFiles(dir.path()); }),
                 QStringLiteral("Source is outside workspace, duplicated or incomplete"));
        QFile::remove(dir.filePath(QStringLiteral("subs/en.srt")));
        // The subtitle name now leads to the cover, a file the bundle already counts and which has
        // 5 bytes instead of 3.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("cover.jpg")), dir.filePath(QStringLiteral("subs/en.srt"))));
        QCOMPARE(failure<StateError>([&] { bundle.validateFiles(dir.path()); }),
                 QStringLiteral("Source is outside workspace, duplicated or incomplete"));
        QFile::remove(dir.filePath(QStringLiteral("subs/en.srt")));
        // A directory under the expected name does not count as the asset.
        QDir(dir.path()).mkpath(QStringLiteral("subs/en.srt"));
        QCOMPARE(failure<StateError>([&] { bundle.validateFiles(dir.path()); }),
                 QStringLiteral("Source is outside workspace, duplicated or incomplete"));
        // A workspace that does not exist has its own message, so callers can tell it from a file
        // that does not match.
        QCOMPARE(failure<StateError>([&] { bundle.validateFiles(dir.filePath(QStringLiteral("missing"))); }),
                 QStringLiteral("Source workspace or asset is unavailable"));
    }
};

KORVEL_TEST_CLASS(MediaSourceBundleTest);
#include "tst_media_source_bundle.moc"
