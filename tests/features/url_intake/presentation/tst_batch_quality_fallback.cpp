// The quality fallback switch as a batch meets it: the choice made in the
// sheet for the remaining videos is carried to each later video, which takes
// the nearest offered quality while the switch is on, and only the same
// quality while it is off, else the sheet asks again.

#include "home_road_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <algorithm>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QList<Quality> qualities(const QStringList& texts) {
    QList<Quality> list;
    for (const QString& text : texts)
        list << quality(text);
    return list;
}

} // namespace

class BatchQualityFallbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theCarriedChoiceFollowsTheSwitch_data() {
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("downloaded");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<bool>("noted");
        const QStringList exact{u"2160p"_s, u"1080p"_s, u"720p"_s};
        const QStringList lower{u"720p"_s, u"480p"_s};
        const QStringList higher{u"2160p"_s, u"1440p"_s};
        QTest::newRow("on, exact") << true << exact << u"1080p"_s << 1 << false;
        QTest::newRow("on, only lower: the nearest") << true << lower << u"720p"_s << 1 << true;
        QTest::newRow("on, only higher: the nearest") << true << higher << u"1440p"_s << 1 << true;
        QTest::newRow("off, exact") << false << exact << u"1080p"_s << 1 << false;
        // The sheet opens again and the person takes its first row.
        QTest::newRow("off, only lower: asked again") << false << lower << u"720p"_s << 2 << false;
        QTest::newRow("off, only higher: asked again") << false << higher << u"2160p"_s << 2 << false;
    }
    void theCarriedChoiceFollowsTheSwitch() {
        QFETCH(bool, fallback);
        QFETCH(QStringList, offered);
        QFETCH(QString, downloaded);
        QFETCH(int, sheets);
        QFETCH(bool, noted);
        QStringList notified;
        FakeRoad road([&](FakeIntakePorts& ports) {
            ports.qualityFallbackEnabled = [fallback] { return fallback; };
            ports.notify = [&notified](QString type, QString, QString) { notified << type; };
            // A text shows its key and its values, so the note can be read here.
            ports.format = [](const QString& key, const QMap<QString, QString>& arguments) {
                return key + u": "_s + QStringList(arguments.values()).join(u", "_s);
            };
        });
        road.preset.useManualMode = true;
        const QString first = u"https://example.com/first.mp4"_s;
        const QString second = u"https://example.com/second.mp4"_s;
        road.media.insert(first, media(first, qualities({u"1080p"_s, u"720p"_s})));
        road.media.insert(second, media(second, qualities(offered)));
        // 1080p for the rest of the batch when offered, else the sheet's first row.
        road.prompter->chooser = [](const VideoInfo& info) {
            DownloadConfig config;
            config.selectedQualities = {info.availableQualities.first()};
            for (const Quality& q : info.availableQualities) {
                if (q.qualityText == u"1080p"_s)
                    config.selectedQualities = {q};
            }
            config.applyToRemaining = true;
            return std::optional<DownloadConfig>(config);
        };

        road.runBatch({first, second});

        QCOMPARE(road.prompter->sheetsOpened, sheets);
        QCOMPARE(road.starts.size(), 2);
        QCOMPARE(road.starts.at(0).quality.qualityText, u"1080p"_s);
        QCOMPARE(road.starts.at(1).videoInfo.url, second);
        QCOMPARE(road.starts.at(1).quality.qualityText, downloaded);
        QCOMPARE(notified.contains(u"qualityFallbackApplied"_s), noted);
        // A fallback is named in the batch's summary; a plain batch ends in the progress toast.
        QCOMPARE(road.prompter->summaries.isEmpty(), noted);
        if (noted) {
            const auto summary =
                std::find_if(road.notices->toasts.cbegin(), road.notices->toasts.cend(),
                             [](const auto& shown) { return shown.key == u"playlist.batchSummary"_s; });
            QVERIFY(summary != road.notices->toasts.cend());
            QVERIFY(road.prompter->toasts.isEmpty());
            const QString notes = summary->arguments.value(u"notes"_s);
            QVERIFY2(notes.contains(u"1080p"_s) && notes.contains(downloaded), qPrintable(notes));
        }
    }
};

KORVEL_TEST_CLASS(BatchQualityFallbackTest);
#include "tst_batch_quality_fallback.moc"
