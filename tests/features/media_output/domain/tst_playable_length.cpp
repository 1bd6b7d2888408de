/*
 * Checks how a media file is found to end before its declared length. readTailPackets turns probe
 * text into packets, and shortfallOf weighs them, with a stream's end and the source's length
 * where known, against a Declared start and duration. An empty result means that no shortage was
 * found. Otherwise the Shortfall carries the expected seconds and, if known, the held ones, which
 * damagedReason puts into words.
 */
#include "features/media_output/domain/playable_length.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
namespace L = PlayableLength;

// Lets the held column travel through QVariant; the macro has to stand at global scope, ahead of
// its first use.
Q_DECLARE_METATYPE(std::optional<double>)

class PlayableLengthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the tail probe reads, as ffprobe prints it (blank lines between
    // its intervals, a trailing comma, times missing), against a declared
    // 0 + 60 s; a short file is read whole.
    void whatTheTailTells_data() {
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("output");
        QTest::addColumn<std::optional<double>>("held");
        QTest::addColumn<bool>("damaged");
        const std::optional<double> unknown;
        // Each line is pts, dts and packet duration, and the end is time plus duration: 59.96 +
        // 0.04 = 60.
        QTest::newRow("whole") << 60.0 << "0.000,0.000,0.04,\n\n59.96,59.96,0.04\n59.98,N/A,0.02\n" << unknown << false;
        QTest::newRow("within a second") << 60.0 << "0,0,0.04\n59.1,59.1,0.04\n" << unknown << false;
        QTest::newRow("ends at 36 s") << 60.0 << "0,0,0.04\n35.96,35.96,0.04\n" << std::optional(36.0) << true;
        QTest::newRow("pts missing, dts kept") << 60.0 << "0,0,0.04\nN/A,35.96,0.04\n" << std::optional(36.0) << true;
        // A lone packet at 0 says nothing of where a 60 s file ends, so damage is reported without
        // a held length.
        QTest::newRow("only the head answered") << 60.0 << "0.000,0.000,0.04,\n\n" << unknown << true;
        QTest::newRow("nothing read") << 60.0 << "" << unknown << false;
        QTest::newRow("short file read whole") << 8.0 << "0,0,0.04\n7.96,7.96,0.04\n" << unknown << false;
        // Here the probe covered all 8 s, so the same lone packet does give the end: 0 + 0.04.
        QTest::newRow("short file cut") << 8.0 << "0,0,0.04\n" << std::optional(0.04) << true;
        // The slack is 2 % of 3600 = 72 s: an end at 3540.04 lacks 59.96 s and passes, one at
        // 3520.04 lacks 79.96 s and fails.
        QTest::newRow("2 % of an hour is slack") << 3600.0 << "0,0,0.04\n3540,3540,0.04\n" << unknown << false;
        QTest::newRow("beyond 2 % of an hour") << 3600.0 << "0,0,0.04\n3520,3520,0.04\n" << std::optional(3520.04)
                                              << true;
    }
    void whatTheTailTells() {
        QFETCH(double, duration);
        QFETCH(QString, output);
        QFETCH(std::optional<double>, held);
        QFETCH(bool, damaged);
        const L::Declared declared{0, duration};
        const auto shortfall =
            L::shortfallOf(declared, std::nullopt, L::readTailPackets(output, declared), std::nullopt);
        QCOMPARE(shortfall.has_value(), damaged);
        // Rows without a held value check just the verdict. The tolerance absorbs the rounding of
        // sums such as 35.96 + 0.04.
        if (shortfall && held) {
            QVERIFY(shortfall->held);
            QVERIFY(qAbs(*shortfall->held - *held) < 0.001);
        }
    }

    // A timeline that starts late (a transport stream at 1.4 s) counts from
    // its start; the longest stream and the source's length are held against
    // it too, and a probe that could not run leaves the declared length.
    void otherWitnesses() {
        const L::Declared late{1.4, 60.0};
        // Less the start, the last packet ends at 61.38 + 0.04 - 1.4 = 60.02 s, so nothing is
        // missing.
        const L::Packets whole = L::readTailPackets("1.4,1.4,0.04\n61.38,61.38,0.04\n", late);
        QVERIFY(!L::shortfallOf(late, 61.42, whole, std::nullopt));
        QVERIFY(!L::shortfallOf(late, 61.42, whole, 60.5));
        QCOMPARE(L::shortfallOf(late, 31.4, whole, std::nullopt)->held, std::optional(30.0));
        // The longer source length replaces the declared 60 s as what is expected.
        QCOMPARE(L::shortfallOf(late, std::nullopt, std::nullopt, 90.0)->expected, 90.0);
        QVERIFY(!L::shortfallOf(late, std::nullopt, std::nullopt, std::nullopt));
        // With a declared length of 0 there is nothing to fall short of, whatever the packets say.
        QVERIFY(!L::shortfallOf(L::Declared{0, 0}, std::nullopt, whole, std::nullopt));
    }

    void theTextSaysWhatIsMissing() {
        QCOMPARE(L::damagedReason(L::Shortfall{60, 36.04}),
                 QStringLiteral("Downloaded media is damaged (it holds 36.0 s of the 60 s it should play). The "
                                "transfer was probably cut short; retry the download."));
        QCOMPARE(L::damagedReason(L::Shortfall{60, std::nullopt}),
                 QStringLiteral("Downloaded media is damaged (its media ends before the 60 s it should play). The "
                                "transfer was probably cut short; retry the download."));
    }

    void guessedLengthsAreNotDeclared() {
        // The MP4 family is named by one comma-joined list, which has to be recognised as it
        // stands.
        QVERIFY(L::declaresLength(QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2")));
        QVERIFY(L::declaresLength(QStringLiteral("mpegts")));
        QVERIFY(!L::declaresLength(QStringLiteral("mp3")));
        QVERIFY(!L::declaresLength(QStringLiteral("aac")));
    }
};

// The class with Q_OBJECT lives in a .cpp, so its moc output must be included below it in the same
// file.
KORVEL_TEST_CLASS(PlayableLengthTest);
#include "tst_playable_length.moc"
