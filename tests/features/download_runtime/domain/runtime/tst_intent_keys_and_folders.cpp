/*
 * Pins the exact strings derived from a download request: the intent key and its archive suffix,
 * the destination folder, and the video id found in a page link. Small builders create a video, a
 * quality and an audio configuration, leaving other fields at their defaults. The key tests pass
 * these through one factory and compare fields and suffixes, so a change in normalising shows as a
 * changed string. The folder test also creates real folders in a temporary directory, once
 * successfully and once against an obstacle.
 */
#include "core/errors/app_exception.h"
#include "features/download_runtime/domain/runtime/download_archive_service.h"
#include "features/download_runtime/domain/runtime/download_intent_key.h"
#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::waitTask;

namespace {

// The default link carries a share parameter on purpose: the equality test relies on the key
// ignoring it.
VideoInfo info(const QString& url = "https://www.youtube.com/watch?v=abc123&si=share") {
    VideoInfo video;
    video.url = url;
    return video;
}

// The media type decides which kind of key results; the text matters for video and does not appear
// in the audio suffixes below.
Quality quality(const QString& text, MediaType type = MediaType::video) {
    Quality q;
    q.qualityText = text;
    q.mediaType = type;
    return q;
}

// The file type is set on both the configuration and its target. Format and bitrate are optional,
// the bitrate in kilobits per second.
DownloadConfig audioConfig(std::optional<QString> format, std::optional<qint64> bitrate) {
    DownloadConfig config;
    config.fileType = DownloadFileType::audio;
    config.qualityIntent = DownloadQualityIntent::specific;
    PortableQualityTarget target;
    target.fileType = DownloadFileType::audio;
    target.outputFormat = format;
    target.targetBitrateKbps = bitrate;
    config.qualityTarget = target;
    return config;
}

} // namespace

class IntentKeysAndFoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void videoSuffixes_data() {
        QTest::addColumn<QString>("qualityText");
        QTest::addColumn<QString>("suffix");
        // Surrounding spaces are dropped before the text enters the suffix.
        QTest::newRow("1080p") << " 1080p "
                               << "_video_1080p_mp4";
        // Letters are lowered and each run of other characters becomes one underscore, with none
        // left over from the closing bracket: "4K (2160p)" gives 4k_2160p.
        QTest::newRow("4K label") << "4K (2160p)"
                                  << "_video_4k_2160p_mp4";
        // Without a quality text the suffix says auto, so that slot is never blank.
        QTest::newRow("empty") << ""
                               << "_video_auto_mp4";
    }
    void videoSuffixes() {
        QFETCH(QString, qualityText);
        QFETCH(QString, suffix);
        const auto key =
            DownloadIntentKey::fromRequest(info(), quality(qualityText), std::nullopt,
                                           AudioCodecPreference::auto_, ContainerFormatPreference::mp4);
        // The suffix separates archive entries for different variants of a video, so its exact
        // spelling matters.
        QCOMPARE(key.archiveSuffix(), suffix);
        QCOMPARE(key.container, "mp4");
        QCOMPARE(key.audio, "");
        QCOMPARE(key.bitrate, 0);
    }

    void audioSuffixes() {
        // The configured format wins over the opus preference and is lowered from MP3 to mp3. The
        // mkv container is ignored, since containers count for video keys.
        const auto mp3 = DownloadIntentKey::fromRequest(info(), quality("Audio", MediaType::audio),
                                                        audioConfig("MP3", 320), AudioCodecPreference::opus,
                                                        ContainerFormatPreference::mkv);
        QCOMPARE(mp3.archiveSuffix(), "_audio_mp3_320k");
        QCOMPARE(mp3.container, "");
        // A bitrate of 0 means none was given, so the _320k part disappears instead of reading
        // _0k.
        auto noBitrate = mp3;
        noBitrate.bitrate = 0;
        QCOMPARE(noBitrate.archiveSuffix(), "_audio_mp3");
        // Without a format of its own the codec preference names it.
        const auto opus =
            DownloadIntentKey::fromRequest(info(), quality("Audio", MediaType::audio), std::nullopt,
                                           AudioCodecPreference::opus, ContainerFormatPreference::mp4);
        QCOMPARE(opus.archiveSuffix(), "_audio_opus");
        // Images get one fixed suffix: neither the quality "x" nor the section "s" passed here
        // leaves a trace.
        QCOMPARE(DownloadIntentKey::archiveFileSuffix(0, "", ContainerFormatPreference::mp4, MediaType::image,
                                                      "x", "s"),
                 "_image");
        QCOMPARE(DownloadIntentKey::archiveFileSuffix(0, "", ContainerFormatPreference::mp4,
                                                      MediaType::subtitle, "x", ""),
                 "");
    }

    void sections() {
        DownloadConfig config;
        // The two times use different units on purpose. Both are written in milliseconds, so 10s
        // becomes 10000.
        config.sectionStartTime = 1500ms;
        config.sectionEndTime = 10s;
        // This override beats the mp4 passed as the general preference, which is why the suffix
        // says webm.
        config.containerFormatOverride = ContainerFormatPreference::webm;
        const auto section = DownloadIntentKey::fromRequest(
            info(), quality("720p"), config, AudioCodecPreference::auto_, ContainerFormatPreference::mp4);
        QCOMPARE(section.section, "section:1500-10000");
        // The colon and dash of the section text turn into underscores, which keeps the suffix to
        // one plain set of characters.
        QCOMPARE(section.archiveSuffix(), "_video_720p_webm_section_1500_10000");

        DownloadConfig chapters;
        // Two separate ranges go into one key in list order: 0 to 1 s and 5 to 6 s become
        // 0-1000,5000-6000.
        chapters.selectedChapterRanges = QList<DownloadConfig::TimeRange>{{0s, 1s}, {5s, 6s}};
        const auto chapterKey = DownloadIntentKey::fromRequest(
            info(), quality("720p"), chapters, AudioCodecPreference::auto_, ContainerFormatPreference::mp4);
        QCOMPARE(chapterKey.section, "chapters:0-1000,5000-6000");
        QCOMPARE(chapterKey.archiveSuffix(), "_video_720p_mp4_chapters_0_1000_5000_6000");
    }

    void keysOfOneRequestAreEqual() {
        const auto a =
            DownloadIntentKey::fromRequest(info(), quality("1080p"), std::nullopt,
                                           AudioCodecPreference::auto_, ContainerFormatPreference::mp4);
        // Differs from the first request in link form and in the case of the quality text, yet
        // names the same video at the same quality.
        const auto b =
            DownloadIntentKey::fromRequest(info("https://youtu.be/abc123"), quality("1080P"), std::nullopt,
                                           AudioCodecPreference::auto_, ContainerFormatPreference::mp4);
        QCOMPARE(a, b);
        // Equal keys must hash alike, or a QHash or QSet would hold the same request twice.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a.toString().startsWith("DownloadIntentKey("));
        // The end of the text is compared in full: audio=@0 is a key with no audio format and a
        // bitrate of 0.
        QVERIFY(a.toString().endsWith(", DownloadFileType.video, 1080p, container=mp4, audio=@0, section=)"));
    }

    void folders() {
        const DownloadPathSuggestionService service(Brand::korvel);
        QCOMPARE(service.brandFolder(), "Korvel App Downloader");
        QCOMPARE(DownloadPathSuggestionService(Brand::dunvale).brandFolder(), "Dunvale App Downloader");
        // The folder depends on platform and media type together: Instagram video has a name of
        // its own, Pinterest audio falls back to the platform's name, and an unknown platform
        // falls back to the media type.
        QCOMPARE(
            DownloadPathSuggestionService::suggestSubdirectory(VideoPlatform::instagram, MediaType::video),
            "Instagram Reels");
        QCOMPARE(
            DownloadPathSuggestionService::suggestSubdirectory(VideoPlatform::pinterest, MediaType::audio),
            "Pinterest");
        QCOMPARE(DownloadPathSuggestionService::suggestSubdirectory(VideoPlatform::unknown, MediaType::image),
                 "Images");
        // With the switch off, both the brand folder and the suggested name are left out. With it
        // on, they are appended in that order.
        QCOMPARE(service.buildOutputPath("/base", "YouTube Videos", false), "/base");
        QCOMPARE(service.buildOutputPath("/base", "YouTube Videos", true),
                 "/base/Korvel App Downloader/YouTube Videos");

        QTemporaryDir dir;
        // Neither the brand folder nor the one inside it exists yet, so both levels must be
        // created in one call.
        const QString made = waitTask(service.resolveAndCreate(dir.path(), "YouTube Music", true));
        QVERIFY(QFileInfo(made).isDir());
        QCOMPARE(made, dir.path() + "/Korvel App Downloader/YouTube Music");

        // A regular file stands where a parent folder is needed, so creation fails on any account,
        // even one that ignores permission bits.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        try {
            // Expected to throw; reaching the next line means the obstacle was not noticed.
            waitTask(service.resolveAndCreate(dir.filePath("file"), "Sub", true));
            QFAIL("a folder under a file was created");
        } catch (const AppException& error) {
            QCOMPARE(error.kind(), AppException::Kind::permission);
            // The start and end of the message are fixed, and the text between them is left
            // unchecked. The end names the full target path, not just the base that was passed in.
            QVERIFY(error.message().startsWith("Cannot create download folder: "));
            QVERIFY(error.message().endsWith(" at " + dir.filePath("file") + "/Korvel App Downloader/Sub"));
        }
    }

    // A dash in the id column stands for no id at all, matching the fallback used when the
    // optional is empty.
    void videoIds_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        QTest::newRow("short link") << "https://youtu.be/dQw4w9WgXcQ?t=3"
                                    << "dQw4w9WgXcQ";
        // Spaces around a pasted link are tolerated, and the id comes from the v parameter
        // whatever else the query holds.
        QTest::newRow("watch") << " https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=x "
                               << "dQw4w9WgXcQ";
        QTest::newRow("watch without v") << "https://www.youtube.com/watch?list=x"
                                         << "-";
        QTest::newRow("shorts") << "https://youtube.com/shorts/abcDEF12345"
                                << "abcDEF12345";
        QTest::newRow("tiktok") << "https://www.tiktok.com/@u/video/7301234567"
                                << "7301234567";
        QTest::newRow("vimeo") << "https://vimeo.com/channels/staff/123456"
                               << "123456";
        // A Vimeo id is numeric, so the channel name in last place is not mistaken for one, unlike
        // the 123456 in the row above.
        QTest::newRow("vimeo name") << "https://vimeo.com/channels/staff"
                                    << "-";
        QTest::newRow("instagram post") << "https://www.instagram.com/p/Cx1y2z/"
                                        << "Cx1y2z";
        // The path stops at the marker segment with nothing after it, so there is no id to take.
        QTest::newRow("instagram p alone") << "https://www.instagram.com/p"
                                           << "-";
        QTest::newRow("instagram reel") << "https://instagram.com/reel/Rr9"
                                        << "Rr9";
        QTest::newRow("x") << "https://x.com/user/status/17001"
                           << "17001";
        QTest::newRow("facebook") << "https://www.facebook.com/page/videos/998877"
                                  << "998877";
        QTest::newRow("bilibili") << "https://www.bilibili.com/video/BV1xx411c7mD"
                                  << "BV1xx411c7mD";
        QTest::newRow("dailymotion") << "https://www.dailymotion.com/video/x8abc"
                                     << "x8abc";
        // The path has the same shape as the Dailymotion link above, which shows that the host is
        // checked too.
        QTest::newRow("other site") << "https://example.com/video/1"
                                    << "-";
        // The unclosed bracket makes the link unparsable, and the result is no id instead of an
        // exception.
        QTest::newRow("not a url") << "http://[::1"
                                   << "-";
    }
    void videoIds() {
        QFETCH(QString, url);
        QFETCH(QString, id);
        QCOMPARE(DownloadArchiveService::extractVideoId(url).value_or("-"), id);
    }
};

KORVEL_TEST_CLASS(IntentKeysAndFoldersTest);
#include "tst_intent_keys_and_folders.moc"
