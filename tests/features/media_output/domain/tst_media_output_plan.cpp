/*
 * Builds output plans from probed sources and checks the container, the codec of the mappings, the
 * ffmpeg arguments and the errors for requests that cannot be met. Sources come from JSON fixtures
 * or small builders and are edited in memory, and arguments are inspected without starting ffmpeg,
 * so the paths under /w need not exist. A plan starts in build or buildAudioOutputPlan, may take
 * further inputs through withPackagingInputs, and then gives the arguments of a first run and of a
 * later embedding run. Codec lists are compared in mapping order, so the order of streams is part
 * of what is expected.
 */
#include "features/media_output/domain/media_output_errors.h"
#include "features/media_output/domain/media_output_plan.h"
#include "features/download_model/domain/services/container_planner.h"
#include "media_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Lists what happens to each mapping in plan order: copy for a stream taken over unchanged,
// otherwise the name of the encoder.
QStringList codecs(const MediaOutputPlan& plan)
{
    QStringList out;
    for (const auto& m : plan.mappings)
        out << m.codec;
    return out;
}

// Stream 0 is the H.264 video and stream 1 the AAC audio; the tests below rely on these positions.
// Each call returns a fresh source, so a test may edit its own freely.
MediaOutputSource mp4(const QString& path = QStringLiteral("/w/clip.mp4"))
{
    return fixtureSource("h264_aac_720p", path);
}
} // namespace

class MediaOutputPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void automaticContainers()
    {
        // Two sources give mkv although both are MP4, while a single one stays in mp4.
        QCOMPARE(MediaOutputPlan::build({mp4(), mp4()}, QStringLiteral("auto"), true, plain()).container, QStringLiteral("mkv"));
        QCOMPARE(MediaOutputPlan::build({mp4()}, QStringLiteral("best"), true, plain()).container, QStringLiteral("mp4"));
        auto mov = mp4(QStringLiteral("/w/a.mov"));
        mov.majorBrand = QStringLiteral("qt");
        QCOMPARE(MediaOutputPlan::build({mov}, QStringLiteral("auto"), true, plain()).container, QStringLiteral("mov"));
        const auto webm = fixtureSource("vp9_opus_2160p", QStringLiteral("/w/A.WEBM"));
        QCOMPARE(MediaOutputPlan::build({webm}, QStringLiteral("auto"), true, plain()).container, QStringLiteral("webm"));
        // The path still ends in .mp4, so the failure shows that the extension alone does not
        // settle an automatic container.
        auto odd = mp4();
        odd.formatName = QStringLiteral("mpegts");
        QCOMPARE(failure<UnfulfillableMediaOutputException>([&] { MediaOutputPlan::build({odd}, QStringLiteral("auto"), true, plain()); }),
                 QStringLiteral("Unknown automatic container"));
        // With no source, auto cannot settle on a container, so the contract error comes instead
        // of the missing sources error that a named container gives in contractErrors.
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::build({}, QStringLiteral("auto"), true, plain()); }),
                 QStringLiteral("Unsupported output contract"));
    }

    void contractErrors()
    {
        // A default request has the playback profile on, which plain() switches off, and mov is
        // not accepted with it. The source list is empty too, so the container is checked before
        // the sources.
        MediaPlanRequest profile;
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::build({}, QStringLiteral("mov"), true, profile); }),
                 QStringLiteral("Unsupported output contract"));
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::build({mp4()}, QStringLiteral("ogg"), true, plain()); }),
                 QStringLiteral("Unsupported output contract"));
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::build({}, QStringLiteral("mp4"), true, plain()); }),
                 QStringLiteral("Missing or invalid media sources"));
        auto noSize = mp4();
        noSize.streams[0].width = 0;
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::build({noSize}, QStringLiteral("mp4"), true, plain()); }),
                 QStringLiteral("Unknown video dimensions"));
        auto silent = mp4();
        silent.streams.removeLast();
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::build({silent}, QStringLiteral("mp4"), true, plain()); }),
                 QStringLiteral("Required video/audio stream is missing"));
        auto unknownAudio = mp4();
        unknownAudio.streams[1].codecName = QStringLiteral("unknown");
        QVERIFY_THROWS_EXCEPTION(UnknownMediaCodecException,
                                 MediaOutputPlan::build({unknownAudio}, QStringLiteral("mp4"), true, plain()));
        // A timecode track stops the plan, with its type and codec in the message, instead of
        // being left out. Not every extra stream is treated this way: in sideStreams an mkv source
        // loses two streams on its way into mp4 without an error.
        auto dataTrack = mp4();
        dataTrack.streams << stream(2, "timecode", "tmcd");
        QCOMPARE(failure<UnfulfillableMediaOutputException>([&] { MediaOutputPlan::build({dataTrack}, QStringLiteral("mp4"), true, plain()); }),
                 QStringLiteral("Cannot preserve timecode/tmcd in mp4"));
    }

    void mp4CopyRules()
    {
        auto src = mp4();
        src.streams[0].codecName = QStringLiteral("hevc");
        src.streams[1].codecName = QStringLiteral("opus");
        QCOMPARE(codecs(MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain())),
                 (QStringList{QStringLiteral("copy"), QStringLiteral("copy")}));
        // 4:2:2 H.264 is still copied without the playback profile, and only the DTS audio is
        // encoded. The same source with a default request, below, gets its video encoded as well.
        src = mp4();
        src.streams[0].pixelFormat = QStringLiteral("yuv422p");
        src.streams[1].codecName = QStringLiteral("dts");
        QCOMPARE(codecs(MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain())),
                 (QStringList{QStringLiteral("copy"), QStringLiteral("aac")}));
        QCOMPARE(codecs(MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, MediaPlanRequest{})),
                 (QStringList{QStringLiteral("libx264"), QStringLiteral("aac")}));
    }

    void sideStreams()
    {
        const auto mkvSource = fixtureSource("mkv_side_streams", QStringLiteral("/w/clip.mkv"));
        const auto mkv = MediaOutputPlan::build({mkvSource}, QStringLiteral("mkv"), true, plain());
        // Six streams reach mkv, the third of them written as srt. mp4 keeps four, the last of
        // them the png picture, and webm keeps three, encoding both video and audio.
        QCOMPARE(codecs(mkv), (QStringList{QStringLiteral("copy"), QStringLiteral("copy"), QStringLiteral("srt"),
                                           QStringLiteral("copy"), QStringLiteral("copy"), QStringLiteral("copy")}));
        QVERIFY(mkv.keepsSource); // only media mappings decide
        const auto inMp4 = MediaOutputPlan::build({mkvSource}, QStringLiteral("mp4"), true, plain());
        QCOMPARE(codecs(inMp4), (QStringList{QStringLiteral("copy"), QStringLiteral("copy"), QStringLiteral("copy"),
                                             QStringLiteral("copy")}));
        QCOMPARE(inMp4.mappings[3].stream.codecName, QStringLiteral("png"));
        const auto webm = MediaOutputPlan::build({mkvSource}, QStringLiteral("webm"), true, plain());
        QCOMPARE(codecs(webm), (QStringList{QStringLiteral("libvpx-vp9"), QStringLiteral("libopus"), QStringLiteral("webvtt")}));
        QVERIFY(mkv.hasOptionalContent());
        // matroskaPictures gives nothing for the mp4 plan below, so it has to be tested before it
        // is dereferenced.
        QCOMPARE(mkv.matroskaPictures()->size(), 1);
        QVERIFY(!inMp4.matroskaPictures());
    }

    void codecRequests()
    {
        MediaPlanRequest h265 = plain();
        h265.requestedVideoCodec = QStringLiteral("h265");
        // The H.264 source does not satisfy the h265 request, so it is encoded; the next source is
        // already hevc, which counts as the same codec under its other name, and is copied.
        QCOMPARE(codecs(MediaOutputPlan::build({mp4()}, QStringLiteral("mp4"), true, h265)).first(), QStringLiteral("libx265"));
        auto hevc = mp4();
        hevc.streams[0].codecName = QStringLiteral("hevc");
        QCOMPARE(codecs(MediaOutputPlan::build({hevc}, QStringLiteral("mp4"), true, h265)).first(), QStringLiteral("copy"));

        MediaPlanRequest vp9 = plain();
        vp9.requestedVideoCodec = QStringLiteral("vp9");
        // mov does not take vp9 here, and by default the container wins: the request is set aside
        // and the H.264 stream is copied. The switch below turns the same request into an error.
        QCOMPARE(codecs(MediaOutputPlan::build({mp4()}, QStringLiteral("mov"), true, vp9)).first(), QStringLiteral("copy"));
        MediaPlanSwitches strict;
        strict.codecRequestContainerFirstOff = true;
        QCOMPARE(failure<UnfulfillableMediaOutputException>([&] { MediaOutputPlan::build({mp4()}, QStringLiteral("mov"), true, vp9, strict); }),
                 QStringLiteral("Requested codec is unavailable in mov"));

        MediaPlanRequest aac = plain();
        aac.requestedAudioCodec = QStringLiteral("aac");
        // last() is the audio mapping, because mp4() holds its audio after the video. A request
        // for the codec already present leads to a copy.
        QCOMPARE(codecs(MediaOutputPlan::build({mp4()}, QStringLiteral("mp4"), true, aac)).last(), QStringLiteral("copy"));
        MediaPlanRequest opus = plain();
        opus.requestedAudioCodec = QStringLiteral("opus");
        QCOMPARE(codecs(MediaOutputPlan::build({mp4()}, QStringLiteral("mp4"), true, opus)).last(), QStringLiteral("libopus"));
    }

    void flvAndKeepsSource()
    {
        auto twoAudio = mp4(QStringLiteral("/w/a.flv"));
        // The second audio track is a copy of stream 1 under an index of its own. The plan is
        // refused rather than made with one track missing.
        twoAudio.streams << twoAudio.streams[1];
        twoAudio.streams.last().index = 2;
        QCOMPARE(failure<UnfulfillableMediaOutputException>([&] { MediaOutputPlan::build({twoAudio}, QStringLiteral("flv"), true, plain()); }),
                 QStringLiteral("FLV cannot retain all selected tracks"));
        // keepsSource holds for an mp4 source going into mp4 with copies alone. The same streams
        // under an .m4v path lose it, and withRemuxRequired clears it in the plan it returns.
        QVERIFY(MediaOutputPlan::build({mp4()}, QStringLiteral("mp4"), true, plain()).keepsSource);
        QVERIFY(!MediaOutputPlan::build({mp4(QStringLiteral("/w/clip.m4v"))}, QStringLiteral("mp4"), true, plain()).keepsSource);
        QVERIFY(!MediaOutputPlan::build({mp4()}, QStringLiteral("mp4"), true, plain()).withRemuxRequired().keepsSource);
    }

    // The container planner recodes VP9 for an MP4 download, while the media
    // output plan copies VP9 into MP4 unchanged: the download pays a re-encode
    // that the packaging step would not need.
    void vp9ForMp4IsRecodedThoughMp4CarriesIt()
    {
        const auto containerPlan = ContainerPlanner::plan(ContainerFormatPreference::mp4, QStringLiteral("opus"), QStringLiteral("vp9"));
        QCOMPARE(containerPlan.recodeVideo, QStringLiteral("mp4"));
        auto vp9 = mp4();
        vp9.streams[0].codecName = QStringLiteral("vp9");
        vp9.streams[1].codecName = QStringLiteral("opus");
        QCOMPARE(codecs(MediaOutputPlan::build({vp9}, QStringLiteral("mp4"), true, plain())),
                 (QStringList{QStringLiteral("copy"), QStringLiteral("copy")}));
    }

    // mov and m4v copy only H.264 4:2:0, so an HEVC source is re-encoded to H.264,
    // and even an explicit "hevc" request re-encodes it to HEVC, although mov
    // carries HEVC and a copy would serve.
    void hevcIntoMovIsReencodedUnlessRequested()
    {
        auto hevc = mp4(QStringLiteral("/w/clip.mov"));
        hevc.streams[0].codecName = QStringLiteral("hevc");
        QCOMPARE(codecs(MediaOutputPlan::build({hevc}, QStringLiteral("mov"), true, plain())).first(), QStringLiteral("libx264"));
        MediaPlanRequest request = plain();
        request.requestedVideoCodec = QStringLiteral("hevc");
        QCOMPARE(codecs(MediaOutputPlan::build({hevc}, QStringLiteral("mov"), true, request)).first(), QStringLiteral("libx265"));
    }

    void packagingInputs()
    {
        const auto plan = MediaOutputPlan::build({mp4()}, QStringLiteral("mp4"), true, plain());
        // Tag names are matched with their case: title is accepted further down, Title is not.
        QMap<QString, QString> badTag{{QStringLiteral("Title"), QStringLiteral("x")}};
        QCOMPARE(failure<ArgumentError>([&] { plan.withPackagingInputs({}, badTag, {}); }), QStringLiteral("Unsupported media tag"));
        // An invalid chapter is dropped instead of failing the whole output.
        const auto chapters = plan.withPackagingInputs({}, {}, {{2, 1, {}}, {0, 1, QStringLiteral("ok")}, {qQNaN(), 3, {}}}).chapters;
        // The chapter from 2 to 1 s ends before it starts and the last one starts at NaN, so only
        // 0 to 1 s is kept.
        QCOMPARE(chapters, (QList<MediaOutputChapter>{{0, 1, QStringLiteral("ok")}}));
        const auto withSubtitle = plan.withPackagingInputs(
            {source(QStringLiteral("/w/s.srt"), QStringLiteral("srt"), {stream(0, "subtitle", "subrip")})},
            {{QStringLiteral("title"), QStringLiteral("T")}}, {{5, 5, {}}});
        // The subtitle file becomes input 1 after the media source, and its subrip text is
        // converted to mov_text for mp4. The plan still keeps its source, as the added mapping is
        // not media.
        QCOMPARE(withSubtitle.inputs.size(), 2);
        QCOMPARE(withSubtitle.mappings.last().codec, QStringLiteral("mov_text"));
        QCOMPARE(withSubtitle.mappings.last().input, 1);
        QVERIFY(withSubtitle.keepsSource);
        auto audio = MediaOutputPlan::buildAudioOutputPlan({fixtureSource("aac_song_cover", QStringLiteral("/w/song.m4a"))},
                                                           std::nullopt, QStringLiteral("m4a"), std::nullopt, std::nullopt);
        MediaOutputStream cover = videoStream(0, "mjpeg", 10, 10);
        // Marks the stream as a cover; without it the builder's result describes an ordinary video
        // track.
        cover.attachedPicture = true;
        const auto side = audio.withPackagingInputs({source(QStringLiteral("/w/s.srt"), QStringLiteral("srt"), {stream(0, "subtitle", "subrip")}),
                                                     source(QStringLiteral("/w/c.jpg"), QStringLiteral("image2"), {cover})},
                                                    {}, {});
        // The audio plan takes the cover but leaves the subtitle file out, so the inputs are the
        // song and the picture.
        QCOMPARE(side.inputs.size(), 2);
        QCOMPARE(side.inputs.last().path, QStringLiteral("/w/c.jpg"));
    }

    void audioPlans()
    {
        const auto song = fixtureSource("aac_song_cover", QStringLiteral("/w/song.m4a"));
        auto plan = MediaOutputPlan::buildAudioOutputPlan({song}, std::nullopt, QStringLiteral("auto"), std::nullopt, std::nullopt);
        QCOMPARE(plan.container, QStringLiteral("m4a"));
        QCOMPARE(codecs(plan), (QStringList{QStringLiteral("copy"), QStringLiteral("copy")}));
        QVERIFY(plan.keepsSource);
        // Under auto the requested codec also chooses the container, here mp3 where the same song
        // otherwise stays in m4a.
        plan = MediaOutputPlan::buildAudioOutputPlan({song}, std::nullopt, QStringLiteral("auto"), QStringLiteral("mp3"), std::nullopt);
        QCOMPARE(plan.container, QStringLiteral("mp3"));
        QCOMPARE(codecs(plan).first(), QStringLiteral("libmp3lame"));
        auto dts = song;
        dts.streams[0].codecName = QStringLiteral("dts");
        QCOMPARE(failure<UnfulfillableMediaOutputException>([&] { MediaOutputPlan::buildAudioOutputPlan({dts}, {}, QStringLiteral("auto"), {}, {}); }),
                 QStringLiteral("No standalone audio container"));
        auto rich = song;
        // The limit is 128 kbit/s with a margin of 10 kbit/s: 138000 bit/s is still copied, and
        // one bit more is encoded.
        rich.streams[0].bitRate = 138000;
        QCOMPARE(codecs(MediaOutputPlan::buildAudioOutputPlan({rich}, 128, QStringLiteral("m4a"), {}, {})).first(), QStringLiteral("copy"));
        rich.streams[0].bitRate = 138001;
        QCOMPARE(codecs(MediaOutputPlan::buildAudioOutputPlan({rich}, 128, QStringLiteral("m4a"), {}, {})).first(), QStringLiteral("aac"));
        auto mp3 = song;
        mp3.streams[0].codecName = QStringLiteral("mp3");
        mp3.streams[0].bitRate = 320000;
        // At 320 kbit/s the source is far above the limit, yet MP3 into mp3 is copied; into m4a
        // the same track is encoded to AAC.
        QCOMPARE(codecs(MediaOutputPlan::buildAudioOutputPlan({mp3}, 128, QStringLiteral("mp3"), {}, {})).first(), QStringLiteral("copy"));
        QCOMPARE(codecs(MediaOutputPlan::buildAudioOutputPlan({mp3}, 128, QStringLiteral("m4a"), {}, {})).first(), QStringLiteral("aac"));
        // The requested sample rate of 48000 leads to an encode even though the codec already fits
        // m4a.
        QCOMPARE(codecs(MediaOutputPlan::buildAudioOutputPlan({song}, {}, QStringLiteral("m4a"), {}, 48000)).first(), QStringLiteral("aac"));
        QCOMPARE(codecs(MediaOutputPlan::buildAudioOutputPlan({song}, {}, QStringLiteral("m4a"), QStringLiteral("alac"), {})).first(),
                 QStringLiteral("alac"));
        // With the cover this source has three streams. mp3 refuses the second audio track, while
        // m4a keeps all three.
        auto two = song;
        two.streams << two.streams[0];
        two.streams.last().index = 2;
        QCOMPARE(failure<UnfulfillableMediaOutputException>([&] { MediaOutputPlan::buildAudioOutputPlan({two}, {}, QStringLiteral("mp3"), {}, {}); }),
                 QStringLiteral("Audio container cannot retain all selected tracks"));
        QCOMPARE(MediaOutputPlan::buildAudioOutputPlan({two}, {}, QStringLiteral("m4a"), {}, {}).mappings.size(), 3);
        QCOMPARE(failure<UnfulfillableMediaOutputException>([&] { MediaOutputPlan::buildAudioOutputPlan({song}, {}, QStringLiteral("mp3"), QStringLiteral("flac"), {}); }),
                 QStringLiteral("Requested audio codec is incompatible with mp3"));
        // The cover is not carried into opus, so only the audio mapping remains.
        QCOMPARE(MediaOutputPlan::buildAudioOutputPlan({song}, {}, QStringLiteral("opus"), {}, {}).mappings.size(), 1);
        // 0 is an invalid quality; a plan without a limit is asked for with an empty optional.
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::buildAudioOutputPlan({song}, 0, QStringLiteral("m4a"), {}, {}); }),
                 QStringLiteral("Invalid audio sources or quality"));
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::buildAudioOutputPlan({song}, {}, QStringLiteral("wma"), {}, {}); }),
                 QStringLiteral("Unsupported audio output contract: wma"));
        MediaPlanRequest target;
        target.audioOnly = true;
        target.playbackTarget = PlaybackPlatformTarget::ios;
        QCOMPARE(failure<StateError>([&] { MediaOutputPlan::build({song}, QStringLiteral("m4a"), true, target); }),
                 QStringLiteral("Audio has no playback target"));
    }

    void firstRunArguments()
    {
        auto src = mp4(QStringLiteral("/w/in.mp4"));
        src.streams[1].codecName = QStringLiteral("dts");
        const auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain());
        // The whole command is compared, since order matters to ffmpeg: -c copy sets the rule for
        // all streams and the later -c:1 aac overrides it for the audio. -n keeps ffmpeg from
        // overwriting an existing output and -nostdin from reading the terminal. The -1 values
        // drop tags and chapters, which this run leaves out as optional content.
        const QStringList expected{QStringLiteral("-nostdin"), QStringLiteral("-n"), QStringLiteral("-hide_banner"),
                                   QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                                   QStringLiteral("/w/in.mp4"), QStringLiteral("-map"), QStringLiteral("0:0"),
                                   QStringLiteral("-map"), QStringLiteral("0:1"), QStringLiteral("-map_metadata"),
                                   QStringLiteral("-1"), QStringLiteral("-map_chapters"), QStringLiteral("-1"),
                                   QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-map_metadata:s"),
                                   QStringLiteral("-1"), QStringLiteral("-disposition:0"), QStringLiteral("default"),
                                   QStringLiteral("-c:1"), QStringLiteral("aac"), QStringLiteral("-disposition:1"),
                                   QStringLiteral("default"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                                   QStringLiteral("-f"), QStringLiteral("mp4"), QStringLiteral("/w/out.mp4")};
        QCOMPARE(plan.arguments(QStringLiteral("/w/out.mp4"), std::nullopt, false), expected);
    }

    void optionalArguments()
    {
        const auto mkvSource = fixtureSource("mkv_side_streams", QStringLiteral("/w/clip.mkv"));
        const auto mkv = MediaOutputPlan::build({mkvSource, mp4()}, QStringLiteral("mkv"), true, plain());
        // The picture is supplied as a file of its own and goes in through -attach, with its bare
        // file name as a tag. Its stream must then not be mapped too, or the picture would be
        // stored twice.
        const QStringList args = mkv.arguments(QStringLiteral("/w/o.mkv"), std::nullopt, true, {{4, QStringLiteral("/w/cover.png")}});
        QVERIFY(args.contains(QStringLiteral("-attach")));
        QVERIFY(args.contains(QStringLiteral("filename=cover.png")));
        QVERIFY(args.contains(QStringLiteral("default+forced")) == false); // forced subtitle has default 0
        QVERIFY(args.contains(QStringLiteral("forced")));
        // Only the mkv input has chapters, so they are taken from input 0. When both inputs have
        // them, as in the plan below, none are taken.
        QCOMPARE(args[args.indexOf(QStringLiteral("-map_chapters")) + 1], QStringLiteral("0"));
        QVERIFY(args.contains(QStringLiteral("language=eng")));
        QVERIFY(!args.contains(QStringLiteral("0:5"))); // attached, never mapped
        const auto twoChapters = MediaOutputPlan::build({mkvSource, mkvSource}, QStringLiteral("mkv"), true, plain());
        const QStringList both = twoChapters.arguments(QStringLiteral("/w/o.mkv"));
        QCOMPARE(both[both.indexOf(QStringLiteral("-map_chapters")) + 1], QStringLiteral("-1"));

        auto avi = mp4(QStringLiteral("/w/a.avi"));
        avi.streams[1].codecName = QStringLiteral("mp3");
        const QStringList aviArgs = MediaOutputPlan::build({avi}, QStringLiteral("avi"), true, plain()).arguments(QStringLiteral("/w/o.avi"));
        // MP4 stores H.264 with length prefixes and AVI expects Annex B start codes, so even a
        // copied stream needs this bitstream filter.
        QVERIFY(aviArgs.contains(QStringLiteral("h264_mp4toannexb")));
        const QStringList webmArgs = MediaOutputPlan::build({mp4()}, QStringLiteral("webm"), true, plain()).arguments(QStringLiteral("/w/o.webm"));
        // The AAC audio becomes Opus in webm. Opus has no 44.1 kHz mode, so the output rate is set
        // to 48000.
        QCOMPARE(webmArgs[webmArgs.indexOf(QStringLiteral("-ar:1")) + 1], QStringLiteral("48000"));
        QCOMPARE(webmArgs.last(2).first(), QStringLiteral("webm"));

        const auto song = fixtureSource("aac_song_cover", QStringLiteral("/w/song.m4a"));
        const QStringList mp3Args = MediaOutputPlan::buildAudioOutputPlan({song}, {}, QStringLiteral("mp3"), {}, 44100).arguments(QStringLiteral("/w/o.mp3"));
        // Without a bitrate the MP3 encoder gets a quality setting through -q:0; with 192, below,
        // it gets -b:0 192k and no quality setting.
        QVERIFY(mp3Args.contains(QStringLiteral("-q:0")));
        QVERIFY(mp3Args.contains(QStringLiteral("-ar:0")));
        const QStringList rated = MediaOutputPlan::buildAudioOutputPlan({song}, 192, QStringLiteral("mp3"), {}, {}).arguments(QStringLiteral("/w/o.mp3"));
        QCOMPARE(rated[rated.indexOf(QStringLiteral("-b:0")) + 1], QStringLiteral("192k"));
        QVERIFY(!rated.contains(QStringLiteral("-q:0")));
        const QStringList opus = MediaOutputPlan::buildAudioOutputPlan({song}, {}, QStringLiteral("opus"), {}, 44100).arguments(QStringLiteral("/w/o.opus"));
        // The request for 44100 must not add a second rate option beside the one set for Opus
        // itself.
        QCOMPARE(opus.count(QStringLiteral("-ar:0")), 1);
        // Opus audio is written in an Ogg file, so the format name differs from the container name
        // opus.
        QCOMPARE(opus.last(2).first(), QStringLiteral("ogg"));
    }

    void hardwareArguments()
    {
        // The index 0 becomes the suffix of each option, and level 4.1 is passed to this encoder
        // as 41.
        QCOMPARE(MediaOutputPlan::hardwareH264Arguments(QStringLiteral("h264_qsv"), 0, QStringLiteral("4.1")),
                 (QStringList{QStringLiteral("-pix_fmt:0"), QStringLiteral("nv12"), QStringLiteral("-preset:0"),
                              QStringLiteral("medium"), QStringLiteral("-global_quality:0"), QStringLiteral("19"),
                              QStringLiteral("-profile:0"), QStringLiteral("high"), QStringLiteral("-level:0"), QStringLiteral("41")}));
        // The buffer is twice the cap: 2 x 12500000 = 25000000. With no level given, the profile
        // comes last.
        const QStringList nvenc = MediaOutputPlan::hardwareH264Arguments(QStringLiteral("h264_nvenc"), 1, std::nullopt, 12500000);
        QCOMPARE(nvenc[nvenc.indexOf(QStringLiteral("-maxrate:1")) + 1], QStringLiteral("12500000"));
        QCOMPARE(nvenc[nvenc.indexOf(QStringLiteral("-bufsize:1")) + 1], QStringLiteral("25000000"));
        QCOMPARE(nvenc.last(), QStringLiteral("high"));
        MediaPlanSwitches off;
        off.gpuBitrateCapOff = true;
        QVERIFY(!MediaOutputPlan::hardwareH264Arguments(QStringLiteral("h264_nvenc"), 1, {}, 12500000, QStringLiteral("high"), off)
                     .contains(QStringLiteral("-maxrate:1")));
        QVERIFY(!MediaOutputPlan::hardwareH264Arguments(QStringLiteral("h264_amf"), 1, {}, 12500000).contains(QStringLiteral("-maxrate:1")));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, MediaOutputPlan::hardwareH264Arguments(QStringLiteral("x"), 0, {}));

        auto src = mp4();
        // With 4:4:4 video the default request leads to an encode; a copied stream would give the
        // hardware encoder below nothing to do.
        src.streams[0].pixelFormat = QStringLiteral("yuv444p");
        src.streams[0].bitRate = 5000000;
        const auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, MediaPlanRequest{});
        // The cap is 2.5 times the source rate here: 2.5 x 5000000 = 12500000. At 100000 that
        // would give 250000, so the lower bound of 1000000 applies instead.
        QCOMPARE(plan.gpuMaxBitrate(plan.mappings[0]), 12500000);
        src.streams[0].bitRate = 100000;
        const auto slow = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, MediaPlanRequest{});
        QCOMPARE(slow.gpuMaxBitrate(slow.mappings[0]), 1000000);
        const QStringList hw = plan.arguments(QStringLiteral("/w/o.mp4"), QStringLiteral("h264_nvenc"), false);
        QCOMPARE(hw[hw.indexOf(QStringLiteral("-c:0")) + 1], QStringLiteral("h264_nvenc"));
        QVERIFY(!hw.contains(QStringLiteral("-level:0")));
    }

    void embeddingFailures()
    {
        auto src = mp4();
        src.streams << stream(2, "subtitle", "subrip");
        const auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain());
        // The subtitle is output stream 2, so the first line blames optional content. The header
        // and conversion lines after it are general follow-ups, accepted beside such a line; the
        // conversion line alone is not enough, as shown below.
        QVERIFY(plan.isEmbeddingOnlyFailure(QStringLiteral(
            "[mp4 @ 0x1] Could not find tag for codec subrip in stream #2, codec not currently supported in container\n"
            "[out#0/mp4 @ 0x2] Could not write header (incorrect codec parameters ?): Invalid argument\nConversion failed!\n")));
        // Stream 1 is the audio, so leaving out the optional content would not help.
        QVERIFY(!plan.isEmbeddingOnlyFailure(QStringLiteral(
            "Could not find tag for codec subrip in stream #1, codec not currently supported in container")));
        QVERIFY(!plan.isEmbeddingOnlyFailure(QStringLiteral("Conversion failed!\n\n")));
        // One line that is not recognised spoils the verdict, even next to one that is.
        QVERIFY(!plan.isEmbeddingOnlyFailure(QStringLiteral("Unknown encoder 'mov_text'\nSomething else broke")));
        QVERIFY(plan.isEmbeddingOnlyFailure(QStringLiteral("Unknown encoder 'mov_text'")));
    }

    // Stream titles and languages and the inputs' tags are all a stream copy
    // can carry in its first run; anything else waits for the embedding run.
    void metadataAloneIsOptionalContentOfTheFirstRun_data()
    {
        QTest::addColumn<QString>("optional");
        QTest::addColumn<bool>("metadataOnly");
        QTest::newRow("nothing") << QStringLiteral("nothing") << false;
        QTest::newRow("stream languages") << QStringLiteral("language") << true;
        QTest::newRow("a stream title") << QStringLiteral("title") << true;
        QTest::newRow("input tags") << QStringLiteral("tags") << true;
        QTest::newRow("input chapters") << QStringLiteral("chapters") << false;
        QTest::newRow("a subtitle stream") << QStringLiteral("subtitle") << false;
        QTest::newRow("tags of the request") << QStringLiteral("request tags") << false;
        QTest::newRow("chapters of the request") << QStringLiteral("request chapters") << false;
    }

    void metadataAloneIsOptionalContentOfTheFirstRun()
    {
        QFETCH(QString, optional);
        QFETCH(bool, metadataOnly);
        auto src = mp4(QStringLiteral("/w/in.mp4"));
        // The fixture may carry languages of its own, which would count as metadata, so they are
        // cleared first and only the chosen content is present.
        for (MediaOutputStream& s : src.streams)
            s.language.reset();
        // The request rows also set a language, so their false cannot come from having no metadata
        // at all: the request's tags or chapters rule it out. Even und counts as a language.
        if (optional == QStringLiteral("language") || optional.startsWith(QStringLiteral("request")))
            src.streams[0].language = QStringLiteral("und");
        if (optional == QStringLiteral("title"))
            src.streams[1].title = QStringLiteral("Stereo");
        if (optional == QStringLiteral("tags"))
            src.tags.insert(QStringLiteral("title"), QStringLiteral("Film"));
        if (optional == QStringLiteral("chapters"))
            src.chapterCount = 1;
        if (optional == QStringLiteral("subtitle"))
            src.streams << stream(2, "subtitle", "mov_text");
        auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain());
        if (optional == QStringLiteral("request tags"))
            plan = plan.withPackagingInputs({}, {{QStringLiteral("artist"), QStringLiteral("A")}}, {});
        if (optional == QStringLiteral("request chapters"))
            plan = plan.withPackagingInputs({}, {}, {{0.0, 1.0, QStringLiteral("Intro")}});
        // Holds only when there is some optional content and all of it is metadata, so the empty
        // case gives false just like the subtitle case.
        QCOMPARE(plan.hasOnlyMetadataOptionalContent(), metadataOnly);
    }

    // The first run with metadata differs from the plain one only in keeping
    // the first input's tags and setting what the embedding run would set.
    void argumentsWithMetadata()
    {
        auto src = mp4(QStringLiteral("/w/in.mp4"));
        src.streams[0].language = QStringLiteral("fra");
        src.streams[1].title = QStringLiteral("Stereo");
        src.streams[1].language.reset();
        const auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain());
        const QString out = QStringLiteral("/w/out.mp4");
        QStringList expected = plan.arguments(out, std::nullopt, false);
        QCOMPARE(expected.mid(expected.indexOf(QStringLiteral("-map_metadata")), 2),
                 (QStringList{QStringLiteral("-map_metadata"), QStringLiteral("-1")}));
        // indexOf compares whole entries, so this finds the global option and leaves
        // -map_metadata:s at -1; the stream tags are then set one by one.
        expected[expected.indexOf(QStringLiteral("-map_metadata")) + 1] = QStringLiteral("0");
        // The output path has to stay last, so it is taken off here and put back after the new
        // options. The title is written twice, as title and as handler_name, and stream 1 gets no
        // language because it was reset.
        expected.removeLast();
        expected << QStringLiteral("-metadata:s:0") << QStringLiteral("language=fra") << QStringLiteral("-metadata:s:1")
                 << QStringLiteral("title=Stereo") << QStringLiteral("-metadata:s:1")
                 << QStringLiteral("handler_name=Stereo") << out;
        QCOMPARE(plan.argumentsWithMetadata(out), expected);
    }

    void embeddingArguments()
    {
        auto src = mp4(QStringLiteral("/w/in.mp4"));
        src.streams[1].language = QStringLiteral("eng");
        const auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain())
                              .withPackagingInputs({source(QStringLiteral("/w/s.srt"), QStringLiteral("srt"), {stream(0, "subtitle", "subrip")})},
                                                   {{QStringLiteral("artist"), QStringLiteral("A")}}, {});
        const auto packaged = mp4(QStringLiteral("/w/packaged.mp4"));
        const QStringList args = plan.embeddingArguments(packaged, QStringLiteral("/w/final.mp4"), QStringLiteral("/w/ch.txt"));
        // The chapter file is the last input, just before the first -map. The inputs are then 0
        // the packaged file, 1 the source, 2 the subtitle and 3 the chapters, which explains the
        // 3, 1 and 2:0 expected below.
        const qsizetype firstMap = args.indexOf(QStringLiteral("-map"));
        QCOMPARE(args.mid(firstMap - 4, 4), (QStringList{QStringLiteral("-f"), QStringLiteral("ffmetadata"), QStringLiteral("-i"), QStringLiteral("/w/ch.txt")}));
        QCOMPARE(args[args.indexOf(QStringLiteral("-map_chapters")) + 1], QStringLiteral("3"));
        QCOMPARE(args[args.indexOf(QStringLiteral("-map_metadata")) + 1], QStringLiteral("1"));
        QVERIFY(args.contains(QStringLiteral("2:0")));
        QCOMPARE(args.mid(args.size() - 4), (QStringList{QStringLiteral("language=eng"), QStringLiteral("-metadata"),
                                                          QStringLiteral("artist=A"), QStringLiteral("/w/final.mp4")}));
        // The embedding run takes its media from the packaged file by the planned mappings, so a
        // file with one more stream than planned is refused.
        auto changed = packaged;
        changed.streams << packaged.streams[0];
        QCOMPARE(failure<StateError>([&] { plan.embeddingArguments(changed, QStringLiteral("/w/f.mp4"), {}); }),
                 QStringLiteral("Base media mapping changed"));
    }
};

KORVEL_TEST_CLASS(MediaOutputPlanTest);
#include "tst_media_output_plan.moc"
