/*
 * Pins down the subtitle tool's rules as plain function calls, with no player or ffmpeg run
 * involved. Most tests are tables: a _data method fills the rows and the method of the same name
 * fetches one row per call. SubTrack and its list of SubtitleLine are the shared shape; tracks are
 * edited in place, then turned into stream specs, file names or a refusal. The language table lies
 * beneath much of this, since labels and export codes are looked up by its keys.
 */
#include "features/studio/domain/studio_languages.h"
#include "features/studio/domain/studio_subtitles.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/domain/studio_transcription.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// Test columns carry values in a QVariant, which needs the type declared to Qt. The macro has to
// stand outside any namespace, so the names are qualified in full.
Q_DECLARE_METATYPE(korvel::SubtitleLine)

Q_DECLARE_METATYPE(korvel::SubTrack)

using Lines = QList<SubtitleLine>;

// The subtitle tool's rules: languages, clock texts, line edits, names.
class StudioSubtitlesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTableHoldsItsRowsInOrder() {
        const QList<SubLang>& table = StudioLanguages::table();
        // The count and both end rows guard against a lost or misplaced row; matching() hands the
        // rows out in this order.
        QCOMPARE(table.size(), 91);
        QCOMPARE(table.front().key, u"afr"_qs);
        QCOMPARE(table.back().key, u"und"_qs);
        QCOMPARE(table.back().code, u"sub"_qs);
        QCOMPARE(StudioLanguages::find(u"fil"_qs)->code, u"fil"_qs);
    }

    void tagsAreNormalised_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "" << "und";
        QTest::newRow("spaces") << "   " << "und";
        QTest::newRow("upper code") << "EN" << "eng";
        QTest::newRow("code with spaces") << " en " << "eng";
        // fra and fre are both standard codes for French; one key is kept so that both spellings
        // find the same row.
        QTest::newRow("alias") << "fra" << "fre";
        QTest::newRow("alias of chinese") << "zho" << "chi";
        QTest::newRow("filipino") << "fil" << "fil";
        QTest::newRow("the table's code for und") << "sub" << "und";
        // A tag the table lacks is kept in lower case rather than replaced by und, so the language
        // is not lost.
        QTest::newRow("outside the table") << "XYZ" << "xyz";
    }
    void tagsAreNormalised() {
        QFETCH(QString, tag);
        QFETCH(QString, key);
        QCOMPARE(StudioLanguages::normalise(tag), key);
    }

    void labelsAndThePicker() {
        QCOMPARE(StudioLanguages::label(u"eng"_qs), u"English"_qs);
        QCOMPARE(StudioLanguages::label(u"xyz"_qs), u"XYZ"_qs);
        QCOMPARE(StudioLanguages::label(u"und"_qs), StudioText::tr(u"studio.subtitles.langOther"_qs));
        // Aliases are not searched.
        QVERIFY(StudioLanguages::matching(u"zho"_qs).isEmpty());
        // The query is trimmed and compared without regard to case. any_of proves that ger is
        // found, since all_of by itself would also pass on an empty list.
        const QList<SubLang> de = StudioLanguages::matching(u" DE "_qs);
        QVERIFY(std::any_of(de.begin(), de.end(), [](const SubLang& l) { return l.key == u"ger"; }));
        QVERIFY(std::all_of(de.begin(), de.end(), [](const SubLang& l) {
            return l.code.contains(u"de") || l.english.toLower().contains(u"de") || l.native.toLower().contains(u"de") ||
                   l.key.contains(u"de");
        }));
        const QList<SubLang> all = StudioLanguages::matching(QString());
        QCOMPARE(all.size(), 91);
        QCOMPARE(all.back().key, u"und"_qs);
        QCOMPARE(all.front().key, u"afr"_qs);
        // "Other" matches und, which stays last among the others matching.
        const QList<SubLang> other = StudioLanguages::matching(u"o"_qs);
        QCOMPARE(other.back().key, u"und"_qs);
    }

    void clockTexts_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00.000";
        QTest::newRow("negative") << qint64(-5) << "00:00.000";
        // 83456 ms is 1 min, 23 s and 456 ms. The hour appears once it is non-zero and is not
        // padded: 3723004 ms gives 1:02:03.004.
        QTest::newRow("minutes") << qint64(83456) << "01:23.456";
        QTest::newRow("hours") << qint64(3723004) << "1:02:03.004";
    }
    void clockTexts() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(StudioSubtitles::clock(ms), text);
    }

    void linesAreAddedInsideTheLength_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<qint64>("playhead");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<SubtitleLine>("added");
        QTest::addColumn<int>("selected");
        // A new line lasts 2000 ms from the playhead and is selected by its index, 0 in an empty
        // track.
        QTest::newRow("mid clip") << Lines{} << qint64(10000) << qint64(60000) << SubtitleLine{10000, 12000, {}} << 0;
        // 59000 + 2000 would pass the end of the clip, so the line stops at 60000.
        QTest::newRow("near the end") << Lines{} << qint64(59000) << qint64(60000) << SubtitleLine{59000, 60000, {}} << 0;
        // A duration of 0 means the length is unknown, so nothing is cut short.
        QTest::newRow("no length") << Lines{} << qint64(0) << qint64(0) << SubtitleLine{0, 2000, {}} << 0;
        // The playhead itself is held to 60000, which leaves a line of no length rather than one
        // outside the clip.
        QTest::newRow("past the end") << Lines{} << qint64(90000) << qint64(60000) << SubtitleLine{60000, 60000, {}} << 0;
        // The same start with no text already there: the first of the two.
        QTest::newRow("same start") << Lines{{100, 200, "a"}, {5000, 5100, {}}} << qint64(5000) << qint64(0)
                                    << SubtitleLine{5000, 7000, {}} << 1;
    }
    void linesAreAddedInsideTheLength() {
        QFETCH(Lines, lines);
        QFETCH(qint64, playhead);
        QFETCH(qint64, duration);
        QFETCH(SubtitleLine, added);
        QFETCH(int, selected);
        SubTrack track{u"eng"_qs, std::nullopt, true, false, lines};
        QCOMPARE(StudioSubtitles::addLine(track, playhead, duration), selected);
        QVERIFY(track.lines.contains(added));
        QVERIFY(track.edited);
    }

    void shiftsAndNudgesStayInRange() {
        SubTrack track{u"eng"_qs, 0, true, false, {{200, 900, "x"}, {1073741800, 1073741820, "y"}}};
        // Start and end are held at 0 separately: 200 - 500 stops at 0 while 900 - 500 gives 400,
        // so the line shrinks from 700 ms to 400.
        StudioSubtitles::shift(track, -500);
        QCOMPARE(track.lines[0], (SubtitleLine{0, 400, "x"}));
        // The second line now ends at 1073741320; adding 1000 would pass kLatestMs, so the end
        // stops there.
        StudioSubtitles::shift(track, 1000);
        QCOMPARE(track.lines[1].endMs, StudioSubtitles::kLatestMs);
        QVERIFY(track.edited);
        QCOMPARE(StudioSubtitles::nudged(50, -100), 0);
    }

    void theActiveLineIsTheFirstThatHoldsTheTime() {
        // The first two lines overlap between 500 and 1000, so at 700 the lower index wins; 1800
        // falls in the gap and gives -1.
        const Lines lines{{0, 1000, "first"}, {500, 1500, "second"}, {2000, 3000, "  "}};
        QCOMPARE(StudioSubtitles::activeAt(lines, 700), 0);
        QCOMPARE(StudioSubtitles::activeAt(lines, 2500), 2);
        QCOMPARE(StudioSubtitles::activeAt(lines, 1800), -1);
        QCOMPARE(StudioSubtitles::shownAt(lines, 700), std::optional<QString>(u"first"_qs));
        // A blank line is active but nothing is drawn.
        QVERIFY(!StudioSubtitles::shownAt(lines, 2500));
    }

    void outputContainers_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("format");
        QTest::newRow("mkv") << "MKV" << "mkv";
        QTest::newRow("webm") << "webm" << "mp4";
        QTest::newRow("m4v") << "m4v" << "mp4";
        QTest::newRow("audio") << "mp3" << "mp4";
    }
    void outputContainers() {
        QFETCH(QString, extension);
        QFETCH(QString, format);
        QCOMPARE(toString(StudioSubtitles::outputFormat(extension)), format);
    }

    void exportAndTemporaryNames_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("temporary");
        QTest::newRow("free") << "eng" << QStringList{} << "movie.en.srt" << "trk_eng_42.srt";
        QTest::newRow("two taken") << "eng" << QStringList{"movie.en.srt", "movie.en.1.srt"} << "movie.en.2.srt"
                                   << "trk_eng_42.srt";
        QTest::newRow("outside the table") << "xyz" << QStringList{} << "movie.xyz.srt" << "trk_xyz_42.srt";
        // The export name uses the row's code, sub, while the temporary name keeps the key, und.
        QTest::newRow("und") << "und" << QStringList{} << "movie.sub.srt" << "trk_und_42.srt";
        // A stream's tag never leads a name out of its folder.
        QTest::newRow("climbing tag") << "../../x" << QStringList{} << "movie.sub.srt" << "trk_und_42.srt";
        QTest::newRow("quote") << "'" << QStringList{} << "movie.sub.srt" << "trk_und_42.srt";
        // Letters alone are legal in a name, but 300 of them exceed what common file systems
        // accept, so the tag is dropped for und.
        QTest::newRow("long tag") << QString(300, u'a') << QStringList{} << "movie.sub.srt" << "trk_und_42.srt";
    }
    void exportAndTemporaryNames() {
        QFETCH(QString, lang);
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        QFETCH(QString, temporary);
        const QString code = StudioSubtitles::exportCode(lang);
        // exportName asks the callback about each candidate in turn. tempName has no such check,
        // so its names stay apart through the number it is given.
        QCOMPARE(StudioSubtitles::exportName(u"movie"_qs, code, [&](const QString& n) { return taken.contains(n); }), name);
        QCOMPARE(StudioSubtitles::tempName(lang, 42), temporary);
    }

    void savedTracksKeepOrWriteTheirStreams() {
        // A stream can be kept when the track has a stream index and its lines are not to be
        // rewritten. renamed and edited share the last flag; the flag before it and the lines set
        // them apart, so a new language alone does not force a rewrite.
        const SubTrack untouched{u"eng"_qs, 0};
        const SubTrack renamed{u"fre"_qs, 1, false, true};
        const SubTrack edited{u"ger"_qs, 2, true, true, {{0, 1, "x"}}};
        QVERIFY(StudioSubtitles::keepsStream(untouched));
        QVERIFY(StudioSubtitles::keepsStream(renamed));
        QVERIFY(!StudioSubtitles::keepsStream(edited));
        QVERIFY(!StudioSubtitles::keepsStream(SubTrack{u"eng"_qs}));
        // The kept track is named by its stream index and the written one by its file. The title
        // comes from the language table, so xyz gets none, though label() would show XYZ.
        const SubtitleTrackSpec kept = StudioSubtitles::specOf(renamed, std::nullopt);
        QCOMPARE(kept, (SubtitleTrackSpec{1, std::nullopt, u"fre"_qs, u"French"_qs}));
        const SubtitleTrackSpec written = StudioSubtitles::specOf(SubTrack{u"xyz"_qs}, u"/s/a.srt"_qs);
        QCOMPARE(written, (SubtitleTrackSpec{std::nullopt, u"/s/a.srt"_qs, u"xyz"_qs, std::nullopt}));
    }

    void transcriptionEstimates_data() {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("count");
        QTest::newRow("90 s balanced") << qint64(90000) << int(WhisperQuality::balanced) << "studio.transcribe.etaMinutes" << "6";
        QTest::newRow("30 s fast") << qint64(30999) << int(WhisperQuality::fast) << "studio.transcribe.etaMinute" << "";
        // Best is reckoned at ten times the length: 9 s gives 90 s, and 1.5 minutes must come out
        // as 2, not 1.
        QTest::newRow("9 s best, exactly 90") << qint64(9000) << int(WhisperQuality::best) << "studio.transcribe.etaMinutes" << "2";
        QTest::newRow("no length") << qint64(999) << int(WhisperQuality::best) << "" << "";
    }
    void transcriptionEstimates() {
        QFETCH(qint64, durationMs);
        QFETCH(int, quality);
        QFETCH(QString, key);
        QFETCH(QString, count);
        const QString eta = key.isEmpty() ? QString() : StudioText::tr(key, {{u"count"_qs, count}});
        QCOMPARE(StudioTranscription::eta(durationMs, WhisperQuality(quality)), eta);
    }

    // A picture stream carried as it stands stops a save into mp4 or mov;
    // into mkv, or once rewritten from its lines, it does not.
    void pictureStreamsIntoTextOnlyContainers_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QList<SubTrack>>("tracks");
        QTest::addColumn<int>("refused");
        const SubTrack text{u"eng"_qs, 0};
        const SubTrack pictures{u"fre"_qs, 1};
        const SubTrack renamed{u"ger"_qs, 1, false, true};
        const SubTrack rewritten{u"fre"_qs, 1, true, true, {{0, 1, u"x"_qs}}};
        QTest::newRow("mp4") << "mp4" << QList<SubTrack>{text, pictures} << 1;
        // The result is the place in the track list, not the stream number: renamed refers to
        // stream 1 but sits at index 0.
        QTest::newRow("mov, language changed") << "mov" << QList<SubTrack>{renamed} << 0;
        QTest::newRow("webm goes to mp4") << "webm" << QList<SubTrack>{pictures} << 0;
        QTest::newRow("mkv") << "mkv" << QList<SubTrack>{text, pictures} << -1;
        QTest::newRow("rewritten") << "mp4" << QList<SubTrack>{rewritten} << -1;
        QTest::newRow("text only") << "mp4" << QList<SubTrack>{text} << -1;
    }
    void pictureStreamsIntoTextOnlyContainers() {
        QFETCH(QString, extension);
        QFETCH(QList<SubTrack>, tracks);
        QFETCH(int, refused);
        MediaInfo info;
        // Stream n is described by entry n of each list, so stream 1 is hdmv_pgs_subtitle, a
        // picture format. The track tagged ger still finds it, because the codec is looked up by
        // stream, not by language.
        info.subtitleLanguages = QStringList{u"eng"_qs, u"fre"_qs};
        info.subtitleCodecs = QStringList{u"subrip"_qs, u"hdmv_pgs_subtitle"_qs};
        QCOMPARE(StudioSubtitles::pictureTrackFor(StudioSubtitles::outputFormat(extension), tracks, info), refused);
    }

    void importsAreUtf8Only_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain") << QByteArray("a\r\nb") << "a\r\nb" << true;
        QTest::newRow("mark") << QByteArray("\xEF\xBB\xBFx") << "x" << true;
        // The length is given because the constructor would otherwise stop at the zero byte.
        // Import drops that byte and keeps the rest.
        QTest::newRow("nul bytes") << QByteArray("x\0y", 3) << "xy" << true;
        // A lone E9 byte is not valid UTF-8; the import is refused rather than filled with
        // replacement characters.
        QTest::newRow("latin-1") << QByteArray("caf\xE9") << "" << false;
        QTest::newRow("over 20 MB") << QByteArray(StudioSubtitles::kLargestImport + 1, 'a') << "" << false;
    }
    void importsAreUtf8Only() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const std::optional<QString> read = StudioSubtitles::importedText(bytes);
        QCOMPARE(read.has_value(), taken);
        if (taken)
            QCOMPARE(*read, text);
    }
};

KORVEL_TEST_CLASS(StudioSubtitlesTest);
#include "tst_studio_subtitles.moc"
