/*
 * Checks that subtitle text in SRT, WebVTT and ASS form turns into cues with a start, an end and a
 * text, and that cues turn into SRT. Parsing cases are rows that pair a text with the cues
 * expected of it, times in milliseconds. Writing cases compare exact output and feed some of it
 * back to the parser, so the two functions are also held to agree.
 */
#include "features/conversion/domain/subtitle_lines.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTest>

using namespace korvel;

using Cues = QList<SubtitleLine>;
// QTest carries column values as metatypes, and the cues column is a list of this type.
Q_DECLARE_METATYPE(SubtitleLine)

class SubtitleLinesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Cues>("cues");
        QTest::newRow("srt block") << u"1\n00:00:01,500 --> 00:00:03,000\nHello\nWorld\n"_qs
                                   << Cues{{1500, 3000, u"Hello\nWorld"_qs}};
        // Digits after the separator are a decimal fraction, not a count of milliseconds: .5 is
        // 500 ms and ,05 is 50 ms, giving 1500 and 1050. The end then lies before the start, and
        // the cue is still kept.
        QTest::newRow("short fractions") << u"00:00:01.5 --> 00:00:01,05\nx"_qs << Cues{{1500, 1050, u"x"_qs}};
        QTest::newRow("no hour field") << u"01:02.000 --> 01:03.000\nx"_qs << Cues{};
        QTest::newRow("webvtt") << u"WEBVTT\n\n00:00:01.000 --> 00:00:02.000 align:start\nHi\n\n"
                                   "00:00:03.000 --> 00:00:04.000\nThere"_qs
                                << Cues{{1000, 2000, u"Hi"_qs}, {3000, 4000, u"There"_qs}};
        // The text begins after the ninth comma, so the comma in "Hi, there" stays in it. The
        // braced override is dropped and \N becomes a newline.
        QTest::newRow("ass") << u"[Script Info]\n[Events]\nDialogue: 0,0:00:01.50,0:00:04.00,Default,,0,0,0,,"
                                "{\\i1}Hi, there\\Nfriend"_qs
                             << Cues{{1500, 4000, u"Hi, there\nfriend"_qs}};
        QTest::newRow("ass without its header") << u"Dialogue: 0,0:00:01.50,0:00:04.00,Default,,0,0,0,,Hi"_qs
                                                << Cues{{1500, 4000, u"Hi"_qs}};
        // The ASS keyword inside a cue's text must not switch the parser away from SRT.
        QTest::newRow("srt quoting dialogue:") << u"1\n00:00:01,000 --> 00:00:02,000\nThe word dialogue: here\n"_qs
                                               << Cues{{1000, 2000, u"The word dialogue: here"_qs}};
        QTest::newRow("out of order") << u"00:00:05,000 --> 00:00:06,000\nB\n\n00:00:01,000 --> 00:00:02,000\nA"_qs
                                      << Cues{{1000, 2000, u"A"_qs}, {5000, 6000, u"B"_qs}};
        QTest::newRow("carriage returns only") << u"1\r00:00:01,000 --> 00:00:02,000\rA\r\r2\r00:00:03,000 --> "
                                                  "00:00:04,000\rB"_qs
                                               << Cues{{1000, 2000, u"A"_qs}, {3000, 4000, u"B"_qs}};
        QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + u"[Script Info]\nDialogue: "
                                                                     "0,0:00:01.00,0:00:02.00,D,,0,0,0,,A"_qs
                                         << Cues{{1000, 2000, u"A"_qs}};
        // Thirty digits overflow a 64-bit integer; the cue is dropped instead of getting a wrapped
        // time.
        QTest::newRow("thirty-digit hours") << u"123456789012345678901234567890:00:01,000 --> 00:00:02,000\nA"_qs
                                            << Cues{};
        QTest::newRow("garbage") << u"no cues at all\n-->\n"_qs << Cues{};
    }
    void parses() {
        QFETCH(QString, text);
        QFETCH(Cues, cues);
        QCOMPARE(parseSubtitles(text), cues);
    }

    void serializes() {
        // The writer sorts by start, raises -5 to zero and skips the cue of blanks without using
        // up a number, so the last cue is number 3. 3,723,004 ms is 1 h, 2 min, 3 s and 4 ms.
        // Blank lines inside a text are squeezed out, since a blank line ends an SRT cue.
        const Cues cues{{5000, 6000, u"second"_qs}, {-5, 3'723'004, u"first"_qs}, {7000, 8000, u"   "_qs},
                        {9000, 10000, u"a\n\n\nb"_qs}};
        const QString srt = serializeSrt(cues);
        QCOMPARE(srt, u"1\n00:00:00,000 --> 01:02:03,004\nfirst\n\n2\n00:00:05,000 --> 00:00:06,000\nsecond\n\n"
                      "3\n00:00:09,000 --> 00:00:10,000\na\nb\n\n"_qs);
        // A cue with blank lines inside reads back whole.
        QCOMPARE(parseSubtitles(srt).last().text, u"a\nb"_qs);
        // 360,000,000 ms is 100 hours: the hour field grows to three digits and does not wrap.
        QCOMPARE(serializeSrt({{360'000'000, 360'000'001, u"x"_qs}}), u"1\n100:00:00,000 --> 100:00:00,001\nx\n\n"_qs);
    }

    // Ten thousand cues read and write in a few milliseconds, and a huge
    // text of junk parses to nothing without trouble.
    void largeTexts() {
        Cues many;
        for (int i = 0; i < 10'000; ++i)
            many.append({i * 1000, i * 1000 + 900, u"Line %1\nsecond line"_qs.arg(i)});
        QElapsedTimer timer;
        timer.start();
        const QString srt = serializeSrt(many);
        const qint64 writing = timer.restart();
        const Cues read = parseSubtitles(srt);
        const qint64 reading = timer.elapsed();
        QCOMPARE(read, many);
        // The times are logged and not asserted, so a slow machine does not fail the test.
        qInfo("serializeSrt of 10,000 cues: %lld ms; parseSubtitles: %lld ms", writing, reading);
        const QString junk(50'000'000, QLatin1Char('x'));
        QVERIFY(parseSubtitles(junk).isEmpty());
    }
};

KORVEL_TEST_CLASS(SubtitleLinesTest);
#include "tst_subtitle_lines.moc"
