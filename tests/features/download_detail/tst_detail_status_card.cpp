/*
 * Checks the functions that pick the detail view's body for a download and word its card, from
 * plain rows and facts with no view involved. Most tests are tables: a slot ending in `_data`
 * fills the rows, and Qt Test runs the slot of the same name once for each. Expected texts are the
 * English ones, so tests of translated text keep an EnglishTranslations object alive while the
 * card is built. Buttons are compared as one list of labels, which covers their order, wording and
 * emphasis together.
 */
#include "../downloads/presentation/notifier_fixture.h"
#include "core/l10n/app_localizations.h"
#include "features/download_detail/domain/detail_processing.h"
#include "features/download_detail/domain/detail_status_card.h"
#include "support/english_translations.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A primary button gets a leading "*", so a paused card reads {"*Resume", "Cancel"}. A list that
// differs only in which button is primary therefore fails the comparison.
QStringList detailCardLabels(const DetailStatusCard& card) {
    QStringList labels;
    for (const DetailActionButton& button : card.actions)
        labels << (button.primary ? u"*"_qs : QString()) + button.label;
    return labels;
}

// The byte counts replace whatever makeRow put there. A total of 0 stands for a size not yet
// known.
DownloadEntity detailCardRow(DownloadStatus status, qint64 downloaded = 0, qint64 total = 0) {
    DownloadEntity row = makeRow(7, status);
    row.downloadedBytes = downloaded;
    row.totalBytes = total;
    return row;
}

} // namespace

// Q_OBJECT sits in a source file here, so the .moc include at the end of the file must stay, after
// the class.
class DetailStatusCardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Waiting for a slot names the wait; a running step without an encode
    // counts its time; an encode gives its percent and fraction.
    void processingLines() {
        EnglishTranslations english;
        const Instant start(std::chrono::seconds(1'000));
        const Instant now = start + std::chrono::seconds(65);
        // The 65 seconds have passed here too, but the wait for a slot wins and no time is shown.
        ProcessingCardLine waiting = processingCardLine({true, start, 1}, now, std::nullopt);
        QCOMPARE(waiting.subtitle, AppLocalizations::tr(u"downloads.waitingForOutputSlot"_qs));
        QVERIFY(!waiting.fraction);
        // 1'065 - 1'000 = 65 seconds, shown as 1:05.
        ProcessingCardLine elapsed = processingCardLine({false, start, 1}, now, std::nullopt);
        QCOMPARE(elapsed.subtitle, u"Processing · 1:05"_qs);
        QVERIFY(!elapsed.fraction);
        MediaOutputProgressEntry encode;
        encode.fraction = 0.5;
        encode.at = now;
        ProcessingCardLine encoding = processingCardLine({false, start, 1}, now, encode);
        QCOMPARE(encoding.subtitle, u"50%"_qs);
        QCOMPARE(encoding.fraction, std::optional<double>(0.5));
        // With no start time there is nothing to count from, so the line is empty and not "0:00".
        QCOMPARE(processingCardLine({false, std::nullopt, 1}, now, std::nullopt).subtitle, QString());
    }

    void routesRowsToBodies_data() {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<bool>("fileMissing");
        QTest::addColumn<int>("body");
        using S = DownloadStatus;
        QTest::newRow("pending") << S::pending << false << int(DetailBody::queued);
        QTest::newRow("merging") << S::merging << false << int(DetailBody::processing);
        QTest::newRow("converting") << S::converting << false << int(DetailBody::processing);
        QTest::newRow("waiting") << S::waitingForNetwork << false << int(DetailBody::waitingForNetwork);
        // The same completed status goes to two bodies, and only the flag decides. The other
        // statuses are tried with the file present.
        QTest::newRow("file missing") << S::completed << true << int(DetailBody::missingFile);
        QTest::newRow("file present") << S::completed << false << int(DetailBody::player);
    }
    void routesRowsToBodies() {
        QFETCH(DownloadStatus, status);
        QFETCH(bool, fileMissing);
        QFETCH(int, body);
        QCOMPARE(int(routeDetailBody(status, fileMissing)), body);
    }

    void formatsBytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0 B"_qs;
        // A negative count reads as zero.
        QTest::newRow("negative") << qint64(-5) << u"0 B"_qs;
        // A small number keeps one decimal while 512 below has none, so the decimal depends on the
        // size of the number, not on the unit.
        QTest::newRow("50") << qint64(50) << u"50.0 B"_qs;
        QTest::newRow("512") << qint64(512) << u"512 B"_qs;
        // Units step at 1024, so 1023 is still bytes; 1536 / 1024 gives the 1.5 KB of the next
        // row.
        QTest::newRow("1023") << qint64(1023) << u"1023 B"_qs;
        QTest::newRow("1536") << qint64(1536) << u"1.5 KB"_qs;
        QTest::newRow("MiB") << qint64(1'048'576) << u"1.0 MB"_qs;
        // 2^50 is 1024 times 2^40. TB is the largest unit, so the number grows past 1023 instead
        // of moving to another one.
        QTest::newRow("2^50") << (qint64(1) << 50) << u"1024 TB"_qs;
    }
    void formatsBytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatDetailBytes(bytes), text);
    }

    void statusCards_data() {
        QTest::addColumn<int>("body");
        QTest::addColumn<DownloadEntity>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("queued") << int(DetailBody::queued) << detailCardRow(DownloadStatus::queued)
                                << u"Waiting to start"_qs << u"The download will start shortly."_qs << false
                                << QStringList{u"Cancel"_qs};
        // 500 bytes have arrived, but without a total there is no share to work out: the title
        // stays at 0%, the bar is left out and the subtitle names the preparation instead of the
        // bytes.
        QTest::newRow("downloading without a total")
            << int(DetailBody::downloading) << detailCardRow(DownloadStatus::downloading, 500, 0)
            << u"Downloading · 0%"_qs << u"Preparing the source…"_qs << false << QStringList{u"Pause"_qs, u"Cancel"_qs};
        // 1536 of 3'145'728 bytes is about 0.05%, shown as 0%. The bar is there all the same,
        // because it depends on a known total and not on visible progress.
        QTest::newRow("downloading") << int(DetailBody::downloading)
                                     << detailCardRow(DownloadStatus::downloading, 1536, 3 * 1'048'576)
                                     << u"Downloading · 0%"_qs << u"1.5 KB / 3.0 MB"_qs << true
                                     << QStringList{u"Pause"_qs, u"Cancel"_qs};
        // 50 of 100 bytes gives 50%. Resume is the primary button here, while the running download
        // above has none.
        QTest::newRow("paused halfway") << int(DetailBody::paused) << detailCardRow(DownloadStatus::paused, 50, 100)
                                        << u"Paused · 50%"_qs << u"Resume to continue where it stopped."_qs << true
                                        << QStringList{u"*Resume"_qs, u"Cancel"_qs};
        QTest::newRow("missing file") << int(DetailBody::missingFile) << detailCardRow(DownloadStatus::completed)
                                      << u"File not found"_qs
                                      << u"The file was moved or deleted. Download it again to watch it."_qs << false
                                      << QStringList{u"*Download again"_qs, u"Remove from list"_qs};
    }
    void statusCards() {
        QFETCH(int, body);
        QFETCH(DownloadEntity, row);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, bar);
        QFETCH(QStringList, actions);
        EnglishTranslations english;
        // The body comes from the table and not from routeDetailBody, so a routing mistake cannot
        // hide or cause a failure here.
        const DetailStatusCard card = statusCardFor(DetailBody(body), row);
        QCOMPARE(card.title, title);
        QCOMPARE(card.subtitle, subtitle);
        // Only whether there is a bar is compared; the percent is covered by the title.
        QCOMPARE(card.progress.has_value(), bar);
        QCOMPARE(detailCardLabels(card), actions);
    }

    void failedCards_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("offersSignIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("actions");
        // The stored text has no code before a colon, so the card falls back to the general title
        // and icon.
        QTest::newRow("no code") << u"it broke"_qs << false << u"Download failed"_qs << u"error_outline"_qs
                                 << QStringList{u"*Retry"_qs, u"Delete"_qs};
        // An empty title in the table is a marker, not an expected value: the card must then have
        // a title of its own that is not the general one.
        QTest::newRow("timeout") << u"networkTimeout:slow"_qs << false << QString() << u"timer_off"_qs
                                 << QStringList{u"*Retry"_qs, u"Open settings"_qs, u"Delete"_qs};
        // Offering sign-in moves the emphasis: the sign-in button is primary and Retry loses its
        // "*".
        QTest::newRow("bot wall with sign-in") << u"botWall:blocked"_qs << true << QString() << u"verified_user"_qs
                                               << QStringList{u"*Sign in to YouTube"_qs, u"Retry"_qs, u"Delete"_qs};
    }
    // A bot wall keeps its own title even while sign-in is offered; only a
    // timeout or a refused connection offers the network settings.
    void failedCards() {
        QFETCH(QString, stored);
        QFETCH(bool, offersSignIn);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QStringList, actions);
        EnglishTranslations english;
        DownloadEntity row = detailCardRow(DownloadStatus::failed);
        row.errorMessage = stored;
        FailedCardFacts facts;
        // Gives the sign-in button its "YouTube"; rows that offer no sign-in do not show it.
        facts.recovery.platform = VideoPlatform::youtube;
        facts.recovery.offersSignIn = offersSignIn;
        const DetailStatusCard card = failedCardFor(row, facts);
        if (title.isEmpty())
            QVERIFY(card.title.length() > 0 && card.title != u"Download failed"_qs);
        else
            QCOMPARE(card.title, title);
        QVERIFY(!card.subtitle.isEmpty());
        QCOMPARE(card.icon, icon);
        QCOMPARE(card.iconRole, u"error"_qs);
        QCOMPARE(detailCardLabels(card), actions);
        // The same row and facts once more, with only the suppression added: it must win over
        // `offersSignIn`. This tells something just for the bot wall row, since the others had no
        // such button before.
        facts.signInSuppressed = true;
        QVERIFY(!detailCardLabels(failedCardFor(row, facts)).contains(u"*Sign in to YouTube"_qs));
    }
};

KORVEL_TEST_CLASS(DetailStatusCardTest);
#include "tst_detail_status_card.moc"
