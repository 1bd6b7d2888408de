/*
 * Checks heroAutoStartSubmission, which turns one link, its classification hint and the preset
 * state into an optional submission. The table test passes a default preset state and compares the
 * submission's source address with its one selected entry. The other test expects no submission,
 * once because the preset state is manual and once because the hint describes a collection.
 */
#include "features/url_intake/presentation/hero_auto_start_submission.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// QTest keeps table cells by meta-type, so the enum is declared as one before addColumn and QFETCH
// use it.
Q_DECLARE_METATYPE(korvel::VideoPlatform)

// A single link in automatic mode becomes a one-item source execution; a
// YouTube video, as its classification found it, is asked for by its
// canonical watch address and shows its own thumbnail.
class HeroAutoStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSingleLinkBecomesOneItem_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<VideoPlatform>("platform");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("thumbnail");

        QTest::newRow("a short YouTube link") << "https://youtu.be/dQw4w9WgXcQ" << VideoPlatform::youtube
                                              << "https://www.youtube.com/watch?v=dQw4w9WgXcQ" << "dQw4w9WgXcQ" << true;
        // No video id is recognised in "short", so the address stays as it is, the key becomes
        // "url:" followed by that address, and no thumbnail is expected, although the platform is
        // still YouTube.
        QTest::newRow("a YouTube link without a video id")
            << "https://www.youtube.com/watch?v=short" << VideoPlatform::youtube
            << "https://www.youtube.com/watch?v=short" << "url:https://www.youtube.com/watch?v=short" << false;
        QTest::newRow("another site keeps its link") << "https://vimeo.com/76979871" << VideoPlatform::vimeo
                                                     << "https://vimeo.com/76979871"
                                                     << "url:https://vimeo.com/76979871" << false;
    }
    void aSingleLinkBecomesOneItem() {
        QFETCH(QString, link);
        QFETCH(VideoPlatform, platform);
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(bool, thumbnail);
        SourceInputHint hint;
        hint.inputKind = SourceInputKind::singleMedia;
        hint.platform = platform;

        const auto submission = heroAutoStartSubmission(link, hint, QStringLiteral("/downloads"), {});
        // QVERIFY leaves the test on failure, so the dereferences below are reached only with a
        // value.
        QVERIFY(submission);
        QVERIFY(submission->result.platform == platform);
        QCOMPARE(submission->result.sourceUrl, url);
        QCOMPARE(submission->selection.size(), 1);
        const SourceSelectedEntry& entry = submission->selection.front();
        QCOMPARE(entry.url, url);
        QCOMPARE(entry.key.canonicalMediaId, key);
        QVERIFY(entry.key.platform == platform);
        QCOMPARE(entry.thumbnail.has_value(), thumbnail);
    }

    void manualModeAndOtherInputsAreNotStartedHere() {
        SourceInputHint single;
        single.inputKind = SourceInputKind::singleMedia;
        single.platform = VideoPlatform::youtube;
        ActivePresetState manual;
        manual.useManualMode = true;
        QVERIFY(!heroAutoStartSubmission(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), single, QString(), manual));

        // Copied from the single hint so that the platform stays YouTube. The preset state passed
        // here is the default one, so the refusal cannot come from manual mode.
        SourceInputHint playlist = single;
        playlist.inputKind = SourceInputKind::collection;
        QVERIFY(!heroAutoStartSubmission(QStringLiteral("https://www.youtube.com/playlist?list=PL1"), playlist,
                                         QString(), {}));
    }
};

KORVEL_TEST_CLASS(HeroAutoStartTest);
#include "tst_hero_auto_start.moc"
