/*
 * Pins the exact strings and plans that turn a user's container, codec, height and language
 * choices into yt-dlp arguments. Sort options rank the formats, selectors list alternatives that
 * yt-dlp tries from left to right, and the container planner decides whether the result is remuxed
 * or recoded. Most selector tests compare the whole text, because moving one alternative changes
 * which format is downloaded. The functions under test are static and keep nothing between calls
 * here, so rows can be added in any order.
 */
#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/services/container_planner.h"
#include "features/download_model/domain/services/format_selector_service.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"
#include "features/downloads/domain/enum_compare.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using C = ContainerFormatPreference;
using V = VideoCodecPreference;
using A = AudioCodecPreference;
using OptInt = std::optional<int>;
using OptText = std::optional<QString>;

// QTest columns travel through QVariant, which needs these types registered as metatypes. The
// macro specialises a Qt template, so it stands outside any namespace, names the types in full and
// comes before their first use in addColumn.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(korvel::ContainerFormatPreference)
Q_DECLARE_METATYPE(korvel::VideoCodecPreference)
Q_DECLARE_METATYPE(korvel::AudioCodecPreference)
Q_DECLARE_METATYPE(korvel::FpsPreference)

class FormatSelectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortOptions_data()
    {
        QTest::addColumn<A>("audio");
        QTest::addColumn<C>("container");
        QTest::addColumn<FpsPreference>("fps");
        QTest::addColumn<OptInt>("height");
        QTest::addColumn<V>("video");
        QTest::addColumn<bool>("keptVp9");
        QTest::addColumn<QString>("expected");
        const auto F = FpsPreference::auto_;
        // With no codec chosen, mp4 at 1080 asks for h264 by default. An explicit h264 choice in
        // the next row is written as "avc" instead, so the two cases stay distinct in the output.
        QTest::newRow("mp4 auto 1080") << A::auto_ << C::mp4 << F << OptInt(1080) << V::auto_ << false
                                       << "res:1080,vcodec:h264,ext:mp4:m4a";
        QTest::newRow("mp4 h264 1080") << A::auto_ << C::mp4 << F << OptInt(1080) << V::h264 << false
                                       << "res:1080,vcodec:avc,ext:mp4:m4a";
        // Without a height there is a bare "res" and no default codec term.
        QTest::newRow("mp4 no height") << A::auto_ << C::mp4 << F << OptInt() << V::auto_ << false
                                       << "res,ext:mp4:m4a";
        QTest::newRow("webm 60") << A::auto_ << C::webm << FpsPreference::prefer60 << OptInt(1080) << V::auto_
                                 << false << "res:1080,fps:60,ext:webm:opus";
        // An mkv adds no ext term, since both explicit codecs are kept as given and nothing else
        // narrows the choice.
        QTest::newRow("mkv av1 opus") << A::opus << C::mkv << F << OptInt(2160) << V::av1 << false
                                      << "res:2160,vcodec:av01,acodec:opus";
        // Above 1080 the kept VP9 flag replaces the h264 default with vp9 and adds an fps term,
        // bare here and "fps:30" in the next row. At exactly 1080 the flag changes nothing, as the
        // row after that shows.
        QTest::newRow("kept vp9") << A::auto_ << C::mp4 << F << OptInt(2160) << V::auto_ << true
                                  << "res:2160,fps,vcodec:vp9,ext:mp4:m4a";
        QTest::newRow("kept vp9 30") << A::auto_ << C::mp4 << FpsPreference::prefer30 << OptInt(2160)
                                     << V::auto_ << true << "res:2160,fps:30,vcodec:vp9,ext:mp4:m4a";
        QTest::newRow("kept vp9 at 1080 stays h264") << A::auto_ << C::mp4 << F << OptInt(1080) << V::auto_
                                                     << true << "res:1080,vcodec:h264,ext:mp4:m4a";
        // A codec that the container can't hold is dropped before the text is built, so h264 in
        // webm reads as if no codec had been chosen. The same happens to opus in mp4 below.
        QTest::newRow("webm drops h264") << A::auto_ << C::webm << F << OptInt(720) << V::h264 << false
                                         << "res:720,ext:webm:opus";
        QTest::newRow("mp4 drops opus") << A::opus << C::mp4 << F << OptInt(720) << V::auto_ << false
                                        << "res:720,vcodec:h264,ext:mp4:m4a";
    }
    void sortOptions()
    {
        QFETCH(A, audio);
        QFETCH(C, container);
        QFETCH(FpsPreference, fps);
        QFETCH(OptInt, height);
        QFETCH(V, video);
        QFETCH(bool, keptVp9);
        QFETCH(QString, expected);
        QCOMPARE(FormatSelectorService::buildSortOptions(audio, container, fps, height, video, keptVp9), expected);
    }

    void bestSelector_data()
    {
        QTest::addColumn<A>("audio");
        QTest::addColumn<C>("container");
        QTest::addColumn<OptInt>("height");
        QTest::addColumn<V>("video");
        QTest::addColumn<OptText>("language");
        QTest::addColumn<QString>("expected");
        // Without a height there are three steps: a pair matched by codec, a pair matched by file
        // extension, then a single ready-made mp4.
        QTest::newRow("mp4 auto") << A::auto_ << C::mp4 << OptInt() << V::auto_ << OptText()
                                  << "bestvideo[vcodec^=avc1]+bestaudio[acodec^=mp4a]/bestvideo[ext=mp4]+bestaudio[ext=m4a]/best[ext=mp4]";
        // The leading pair has no height filter, so the limited alternatives are reached where it
        // matches nothing. Each height filter has a width twin for portrait video: at 1080x1920
        // height<=1080 fails but width<=1080 passes. The "?" in height<=?1080 also lets formats of
        // unknown height through.
        QTest::newRow("mp4 1080") << A::auto_ << C::mp4 << OptInt(1080) << V::auto_ << OptText()
                                  << "bestvideo+bestaudio/bestvideo[vcodec^=avc1][height<=1080]+bestaudio[acodec^=mp4a]/bestvideo[vcodec^=avc1][width<=1080]+bestaudio[acodec^=mp4a]/bestvideo[ext=mp4][height<=1080]+bestaudio[ext=m4a]/bestvideo[ext=mp4][width<=1080]+bestaudio[ext=m4a]/best[ext=mp4][width<=1080][height>=1080]/best[ext=mp4][height<=?1080]";
        QTest::newRow("mkv plain") << A::auto_ << C::mkv << OptInt() << V::auto_ << OptText()
                                   << "bestvideo+bestaudio/best";
        // An optional that holds an empty language must act like no language at all; otherwise an
        // empty [language=] filter would appear.
        QTest::newRow("mkv empty language") << A::auto_ << C::mkv << OptInt() << V::auto_ << OptText(QString())
                                            << "bestvideo+bestaudio/best";
        // The same height and width pair appears twice because the codec step and the extension
        // step have nothing to add for a plain mkv. In the h264 row below, the first of them gains
        // [vcodec^=avc] and the two differ.
        QTest::newRow("mkv 1080") << A::auto_ << C::mkv << OptInt(1080) << V::auto_ << OptText()
                                  << "bestvideo[height<=1080]+bestaudio/bestvideo[width<=1080]+bestaudio/bestvideo[height<=1080]+bestaudio/bestvideo[width<=1080]+bestaudio/best[width<=1080][height>=1080]/best[height<=?1080]";
        QTest::newRow("mkv h264 1080") << A::auto_ << C::mkv << OptInt(1080) << V::h264 << OptText()
                                       << "bestvideo+bestaudio/bestvideo[vcodec^=avc][height<=1080]+bestaudio/bestvideo[vcodec^=avc][width<=1080]+bestaudio/bestvideo[height<=1080]+bestaudio/bestvideo[width<=1080]+bestaudio/best[width<=1080][height>=1080]/best[height<=?1080]";
        // The unfiltered lead is written with the language first and then without it, so a missing
        // language does not end the search. The codec step keeps the language filter, while the
        // extension step drops it.
        QTest::newRow("webm opus 720 en") << A::opus << C::webm << OptInt(720) << V::auto_ << OptText(QStringLiteral("en"))
                                          << "bestvideo+bestaudio[language=en]/bestvideo+bestaudio/bestvideo[vcodec^=vp9][height<=720]+bestaudio[acodec^=opus][language=en]/bestvideo[vcodec^=vp9][width<=720]+bestaudio[acodec^=opus][language=en]/bestvideo[ext=webm][height<=720]+bestaudio[ext=webm]/bestvideo[ext=webm][width<=720]+bestaudio[ext=webm]/best[ext=webm][width<=720][height>=720]/best[ext=webm][height<=?720]";
        QTest::newRow("webm de") << A::auto_ << C::webm << OptInt() << V::auto_ << OptText(QStringLiteral("de"))
                                 << "bestvideo+bestaudio[language=de]/bestvideo[vcodec^=vp9]+bestaudio[acodec^=opus][language=de]/bestvideo[ext=webm]+bestaudio[ext=webm]/best[ext=webm]";
    }
    void bestSelector()
    {
        QFETCH(A, audio);
        QFETCH(C, container);
        QFETCH(OptInt, height);
        QFETCH(V, video);
        QFETCH(OptText, language);
        QFETCH(QString, expected);
        QCOMPARE(FormatSelectorService::buildBestFormatSelector(audio, container, height, video, language), expected);
    }

    void resolutionSelector_data()
    {
        QTest::addColumn<C>("container");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("youtube");
        QTest::addColumn<V>("video");
        QTest::addColumn<OptText>("language");
        QTest::addColumn<QString>("expected");
        // For YouTube the quality label is tried first, as a pair and then as a single file,
        // before the same steps as for other sites.
        QTest::newRow("mp4 h264 youtube") << C::mp4 << 1080 << true << V::h264 << OptText()
                                          << "bestvideo[format_note*=1080p]+bestaudio/best[format_note*=1080p]/bestvideo+bestaudio/bestvideo[vcodec^=avc][height<=1080]+bestaudio[acodec^=mp4a]/bestvideo[vcodec^=avc][width<=1080]+bestaudio[acodec^=mp4a]/bestvideo[ext=mp4][height<=1080]+bestaudio[ext=m4a]/bestvideo[ext=mp4][width<=1080]+bestaudio[ext=m4a]/best[ext=mp4][width<=1080][height>=1080]/best[ext=mp4][height<=?1080]";
        QTest::newRow("webm youtube es") << C::webm << 720 << true << V::auto_ << OptText(QStringLiteral("es"))
                                         << "bestvideo[format_note*=720p]+bestaudio[language=es]/bestvideo[format_note*=720p]+bestaudio/best[format_note*=720p]/bestvideo+bestaudio[language=es]/bestvideo+bestaudio/bestvideo[vcodec^=vp9][height<=720]+bestaudio[acodec^=opus][language=es]/bestvideo[vcodec^=vp9][width<=720]+bestaudio[acodec^=opus][language=es]/bestvideo[ext=webm][height<=720]+bestaudio[ext=webm]/bestvideo[ext=webm][width<=720]+bestaudio[ext=webm]/best[ext=webm][width<=720][height>=720]/best[ext=webm][height<=?720]";
        // With neither codec nor language, a fixed-height mkv skips the limited pairs and goes
        // from the open pair straight to single files. A codec or a language, as in the two rows
        // below, brings the pairs back.
        QTest::newRow("mkv 1440") << C::mkv << 1440 << false << V::auto_ << OptText()
                                  << "bestvideo+bestaudio/best[width<=1440][height>=1440]/best[height<=?1440]";
        QTest::newRow("mkv h264 1080") << C::mkv << 1080 << false << V::h264 << OptText()
                                       << "bestvideo+bestaudio/bestvideo[vcodec^=avc][height<=1080]+bestaudio/bestvideo[vcodec^=avc][width<=1080]+bestaudio/best[width<=1080][height>=1080]/best[height<=?1080]";
        // The selector service does not trim the language, so the space stays inside the filter.
        // The container planner does trim it, so the two are not interchangeable.
        QTest::newRow("language kept as given") << C::mkv << 480 << false << V::auto_ << OptText(QStringLiteral(" en"))
                                                << "bestvideo+bestaudio[language= en]/bestvideo+bestaudio/bestvideo[height<=480]+bestaudio[language= en]/bestvideo[width<=480]+bestaudio[language= en]/best[width<=480][height>=480]/best[height<=?480]";
    }
    void resolutionSelector()
    {
        QFETCH(C, container);
        QFETCH(int, height);
        QFETCH(bool, youtube);
        QFETCH(V, video);
        QFETCH(OptText, language);
        QFETCH(QString, expected);
        QCOMPARE(FormatSelectorService::buildResolutionFormatSelector(A::auto_, container, height, youtube, video,
                                                                      language),
                 expected);
    }

    void codecOptionsAndMergeOrder()
    {
        // VP9 is reset to auto for mp4 while h265 is kept; likewise mp3 is reset for webm but kept
        // for avi.
        KORVEL_COMPARE_ENUM(FormatSelectorService::normalizeVideoCodecForContainer(V::vp9, C::mp4), V::auto_);
        KORVEL_COMPARE_ENUM(FormatSelectorService::normalizeVideoCodecForContainer(V::h265, C::mp4), V::h265);
        KORVEL_COMPARE_ENUM(FormatSelectorService::normalizeAudioCodecForContainer(A::mp3, C::webm), A::auto_);
        KORVEL_COMPARE_ENUM(FormatSelectorService::normalizeAudioCodecForContainer(A::mp3, C::avi), A::mp3);
        QCOMPARE(FormatSelectorService::resolveMergeFormatPriority(C::webm), QStringLiteral("webm/mkv/mp4"));
        // An flv gets no place in its own list and starts with mkv, whereas webm names itself
        // first.
        QCOMPARE(FormatSelectorService::resolveMergeFormatPriority(C::flv), QStringLiteral("mkv/mp4/webm"));
    }

    void parseHeight_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<OptInt>("height");
        QTest::newRow("1080p60") << "1080p60" << OptInt(1080);
        QTest::newRow("720P") << "720P" << OptInt(720);
        // The shorter side counts as the height, so 2560x1440 and 1440×2560 both give 1440. The
        // multiplication sign is accepted as well as the letter x.
        QTest::newRow("landscape") << "2560x1440" << OptInt(1440);
        QTest::newRow("portrait times") << "1440×2560" << OptInt(1440);
        QTest::newRow("4K") << "4K" << OptInt(2160);
        QTest::newRow("4k60") << "4k60" << OptInt(2160);
        QTest::newRow("UHD") << "UHD" << OptInt(2160);
        QTest::newRow("2K") << "2K" << OptInt(1440);
        // A label has to match as a whole: "4k60" is a resolution, but "4kbps" is a bit rate and
        // must not become 2160. For the same reason "1080p60fps" gives nothing although "1080p60"
        // works.
        QTest::newRow("4kbps") << "4kbps" << OptInt();
        QTest::newRow("words") << "Best quality" << OptInt();
        QTest::newRow("fps suffix") << "1080p60fps" << OptInt();
        QTest::newRow("blank") << "  " << OptInt();
        QTest::newRow("huge dims") << "99999x99999" << OptInt(99999);
    }
    void parseHeight()
    {
        QFETCH(QString, label);
        QFETCH(OptInt, height);
        QCOMPARE(QualityResolutionParser::parseHeight(label), height);
    }

    void heightOnlyForVideo()
    {
        Quality q{QStringLiteral("1080p"), QString(), QStringLiteral("ytdlp:1080p"), MediaType::video};
        QCOMPARE(QualityResolutionParser::heightForQuality(q), 1080);
        // The label still says 1080p in each round; the media type alone decides that no height is
        // reported.
        for (const MediaType type : {MediaType::audio, MediaType::image, MediaType::subtitle}) {
            q.mediaType = type;
            QCOMPARE(QualityResolutionParser::heightForQuality(q), std::nullopt);
        }
    }

    void requiresFfmpeg()
    {
        // The "+" in a selector means that two streams may have to be merged, which takes ffmpeg.
        // A true first argument is enough even without a selector.
        QVERIFY(!ytdlpRequestRequiresFfmpeg(false, QStringLiteral("best[ext=mp4]")));
        QVERIFY(ytdlpRequestRequiresFfmpeg(false, QStringLiteral("bestvideo+bestaudio/best")));
        QVERIFY(ytdlpRequestRequiresFfmpeg(true, std::nullopt));
        QVERIFY(!ytdlpRequestRequiresFfmpeg(false, std::nullopt));
    }

    void plan()
    {
        // The fields are filled by position, so a change to their order in ContainerPlan alters
        // what this expects.
        const ContainerPlan plain{QStringLiteral("mp4"), QStringLiteral("mp4"), std::nullopt, QStringLiteral("mp4"), false, std::nullopt};
        QCOMPARE(ContainerPlanner::plan(C::mp4, QStringLiteral("mp4a.40.2"), QStringLiteral("avc1.640028")), plain);
        QCOMPARE(ContainerPlanner::plan(C::mp4, QStringLiteral("opus"), QStringLiteral("vp09.00.40.08")), plain);
        // VP9 asked for as mp4 is recoded, and the merge list then allows mkv and webm as well,
        // since the source need not fit into mp4 at that stage.
        auto vp9 = ContainerPlanner::plan(C::mp4, QStringLiteral("opus"), QStringLiteral("vp9"));
        QCOMPARE(vp9.recodeVideo, QStringLiteral("mp4"));
        QVERIFY(vp9.reason == RecodeReason::vp9InMp4);
        QCOMPARE(vp9.mergeFormatPriority, QStringLiteral("mp4/mkv/webm"));
        // Both streams are unfit for webm here, yet the video is what gets reported; aacInWebm
        // appears once the video already fits, as in the next check.
        QVERIFY(ContainerPlanner::plan(C::webm, QStringLiteral("mp4a.40.2"), QStringLiteral("avc1.4d401f")).reason
                == RecodeReason::h264InWebm);
        QVERIFY(ContainerPlanner::plan(C::webm, QStringLiteral("mp4a.40.2"), QStringLiteral("vp9")).reason
                == RecodeReason::aacInWebm);
        QVERIFY(ContainerPlanner::plan(C::webm, QStringLiteral("opus"), QStringLiteral("hev1.1.6.L93.B0")).reason
                == RecodeReason::hevcInWebm);
        QVERIFY(!ContainerPlanner::plan(C::webm, QStringLiteral("opus"), QStringLiteral("vp9")).requiresRecode);
        // Unknown codecs are no ground for a recode. The text "none", in either case, is treated
        // like a missing codec.
        QVERIFY(!ContainerPlanner::plan(C::webm, std::nullopt, std::nullopt).requiresRecode);
        QVERIFY(!ContainerPlanner::plan(C::webm, QStringLiteral("none"), QStringLiteral("NONE")).requiresRecode);
        // Recode target and file extension differ for m4v: the recode is asked for as mp4, while
        // the output keeps m4v.
        const auto m4v = ContainerPlanner::plan(C::m4v, std::nullopt, std::nullopt);
        QCOMPARE(m4v.recodeVideo, QStringLiteral("mp4"));
        QCOMPARE(m4v.outputExtension, QStringLiteral("m4v"));
        QCOMPARE(ContainerPlanner::plan(C::flv, QStringLiteral("aac"), QStringLiteral("h264")).recodeVideo,
                 QStringLiteral("flv"));
        QCOMPARE(ContainerPlanner::plan(C::mkv, QStringLiteral("weird"), QStringLiteral("vp9")).remuxVideo,
                 QStringLiteral("mkv"));
    }

    // An h264 + AAC source asked for mp4 on a YouTube fixed-height request is
    // remuxed, never re-encoded: the force test only fires for non-native video.
    void forcedRecodes()
    {
        const OptText none;
        const auto webm = QStringLiteral("webm");
        // The same arguments force a recode for TikTok but not for YouTube, so the platform is
        // part of the decision. Codecs that already suit webm need none even on TikTok.
        QVERIFY(ContainerPlanner::shouldForceWebmOutputRecode(VideoPlatform::tiktok, none, webm,
                                                              QStringLiteral("mp4a.40.2"), QStringLiteral("avc1"), webm));
        QVERIFY(!ContainerPlanner::shouldForceWebmOutputRecode(VideoPlatform::youtube, none, webm,
                                                               QStringLiteral("mp4a.40.2"), QStringLiteral("avc1"), webm));
        QVERIFY(!ContainerPlanner::shouldForceWebmOutputRecode(VideoPlatform::tiktok, none, webm,
                                                               QStringLiteral("opus"), QStringLiteral("vp9"), webm));
        // A missing audio codec counts as unfit here, although the video is VP9. In plan() missing
        // codecs led to no recode.
        QVERIFY(ContainerPlanner::shouldForceWebmOutputRecode(VideoPlatform::tiktok, none, webm, none,
                                                              QStringLiteral("vp9"), webm));
        const auto mp4 = QStringLiteral("mp4");
        QVERIFY(ContainerPlanner::shouldForceMp4OutputRecode(VideoPlatform::youtube, none, mp4, QStringLiteral("vp9"), mp4));
        QVERIFY(!ContainerPlanner::shouldForceMp4OutputRecode(VideoPlatform::youtube, none, mp4,
                                                              QStringLiteral("avc1.64001F"), mp4));
        QVERIFY(!ContainerPlanner::shouldForceMp4OutputRecode(VideoPlatform::vimeo, none, mp4, QStringLiteral("vp9"), mp4));
        // An mp4 in the second argument is enough by itself, even on a platform and with a codec
        // that would not force anything.
        QVERIFY(ContainerPlanner::shouldForceMp4OutputRecode(VideoPlatform::vimeo, mp4, none, QStringLiteral("avc1"), mp4));
        // The returned pair holds the recode target first and the remux target second. A webm
        // remux moves into an empty recode slot; an existing "mkv" there is kept and the remux
        // stays where it was. An mp4 remux is not moved.
        QCOMPARE(ContainerPlanner::promoteWebMRemuxToRecodeForPlatformFallback(none, webm, mp4),
                 std::make_pair(OptText(webm), OptText()));
        QCOMPARE(ContainerPlanner::promoteWebMRemuxToRecodeForPlatformFallback(QStringLiteral("mkv"), webm, webm),
                 std::make_pair(OptText(QStringLiteral("mkv")), OptText(webm)));
        QCOMPARE(ContainerPlanner::promoteWebMRemuxToRecodeForPlatformFallback(none, mp4, mp4),
                 std::make_pair(OptText(), OptText(mp4)));
    }

    void plannerSelectors()
    {
        QCOMPARE(ContainerPlanner::buildWebmRecodeSourceSelector(std::nullopt), QStringLiteral("bestvideo+bestaudio/best"));
        // With a height, no open alternative closes the list, so each step stays within 720 by
        // height or by width.
        QCOMPARE(ContainerPlanner::buildWebmRecodeSourceSelector(720),
                 QStringLiteral("bestvideo[height<=720]+bestaudio/bestvideo[width<=720]+bestaudio/best[height<=720]/best[width<=720]"));
        // The language is trimmed, so " en " filters on "en". Without a height the true flag adds
        // no label step, because there is no label to look for.
        QCOMPARE(ContainerPlanner::buildPlaybackProfileSourceSelector(QStringLiteral(" en "), true, std::nullopt),
                 QStringLiteral("bestvideo+bestaudio[language=en]/best[language=en]"));
        // The search runs from strict to loose: the 1080p label, then exactly 1080 by height or
        // width, then at most 1080. Within each of these stages, codecs accepted for playback come
        // before any codec.
        QCOMPARE(ContainerPlanner::buildPlaybackProfileSourceSelector(std::nullopt, true, 1080),
                 QStringLiteral("bestvideo[vcodec~='^(?:avc1|avc|h264)'][format_note*=1080p]+bestaudio[acodec~='^(?:mp4a|aac)']/best[ext=mp4][vcodec~='^(?:avc1|avc|h264)'][acodec~='^(?:mp4a|aac)'][format_note*=1080p]/bestvideo[format_note*=1080p]+bestaudio/best[format_note*=1080p]/bestvideo[vcodec~='^(?:avc1|avc|h264)'][height=1080]+bestaudio[acodec~='^(?:mp4a|aac)']/bestvideo[vcodec~='^(?:avc1|avc|h264)'][width=1080]+bestaudio[acodec~='^(?:mp4a|aac)']/best[ext=mp4][vcodec~='^(?:avc1|avc|h264)'][acodec~='^(?:mp4a|aac)'][height=1080]/best[ext=mp4][vcodec~='^(?:avc1|avc|h264)'][acodec~='^(?:mp4a|aac)'][width=1080]/bestvideo[height=1080]+bestaudio/bestvideo[width=1080]+bestaudio/best[height=1080]/best[width=1080]/bestvideo[vcodec~='^(?:avc1|avc|h264)'][height<=1080]+bestaudio[acodec~='^(?:mp4a|aac)']/bestvideo[vcodec~='^(?:avc1|avc|h264)'][width<=1080]+bestaudio[acodec~='^(?:mp4a|aac)']/best[ext=mp4][vcodec~='^(?:avc1|avc|h264)'][acodec~='^(?:mp4a|aac)'][height<=1080]/best[ext=mp4][vcodec~='^(?:avc1|avc|h264)'][acodec~='^(?:mp4a|aac)'][width<=1080]/bestvideo[height<=1080]+bestaudio/bestvideo[width<=1080]+bestaudio/best[height<=1080]/best[width<=1080]"));
        const QString withLanguage = ContainerPlanner::buildPlaybackProfileSourceSelector(QStringLiteral("en"), false, 720);
        // With the flag false, the label stage is left out and the list opens with the exact
        // height. The language filter is still there in the last alternatives, so the tail does
        // not fall back to another language.
        QVERIFY(withLanguage.startsWith(QStringLiteral("bestvideo[vcodec~='^(?:avc1|avc|h264)'][height=720]+bestaudio[acodec~='^(?:mp4a|aac)'][language=en]/")));
        QVERIFY(withLanguage.endsWith(QStringLiteral("/best[language=en][height<=720]/best[language=en][width<=720]")));
        // Codec names are compared after trimming and without regard to case. A missing codec is
        // not compatible, since nothing shows that it can be played.
        QVERIFY(ContainerPlanner::isPlaybackCompatibleVideoCodec(QStringLiteral(" AVC1.64001F ")));
        QVERIFY(!ContainerPlanner::isPlaybackCompatibleVideoCodec(QStringLiteral("hvc1")));
        QVERIFY(!ContainerPlanner::isPlaybackCompatibleVideoCodec(std::nullopt));
        QVERIFY(ContainerPlanner::isPlaybackCompatibleAudioCodec(QStringLiteral("mp4a.40.2")));
        QVERIFY(!ContainerPlanner::isPlaybackCompatibleAudioCodec(QStringLiteral("opus")));
    }
};

KORVEL_TEST_CLASS(FormatSelectorTest);
#include "tst_format_selectors.moc"
