/*
 * Checks the line a row shows when its download stops making progress, at three levels.
 * DownloadStallLine::present decides whether there is a line, what it says and whether it offers a
 * restart; DownloadListItemModel turns stalls into roles and change signals; DownloadStallFeed
 * carries them from the watchdog to the model. The last level runs on a manual clock and manual
 * timers, with the engine's answer held back until the test gives it, so nothing depends on real
 * time passing.
 */
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "support/english_translations.h"
#include "features/download_list/domain/download_stall_line.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_stall_feed.h"
#include "features/downloads/presentation/download_stall_providers.h"
#include "list_fixtures.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

DownloadStall stallOf(qint64 id, StallPhase phase, int ticks) {
    return DownloadStall{id, phase, ticks};
}

// Fills in just the downloads; the other fields of the input keep their defaults. The list is
// taken by value so that it can be moved in.
DownloadListAssemblyInput listOf(QList<DownloadEntity> downloads) {
    DownloadListAssemblyInput input;
    input.downloads = std::move(downloads);
    return input;
}

// A restart answer the test gives when it likes.
class RestartAnswer final : public QObject {
    Q_OBJECT
public:
    // Suspends until given() is emitted. A QCoro task starts running when it is called, so the
    // wait is already in place when this returns and a later give() reaches it; a signal emitted
    // earlier would be missed.
    QCoro::Task<bool> wait() {
        co_await qCoro(this, &RestartAnswer::given);
        co_return supported;
    }
    void give(bool answer) {
        // Set before the signal, because the waiting coroutine reads it as soon as it resumes.
        supported = answer;
        Q_EMIT given();
    }
    bool supported = false;
Q_SIGNALS:
    void given();
};

} // namespace

// The translations are a member, so they are loaded before the first slot and last for the whole
// class; the expected texts are English sentences rather than keys.
class DownloadStallLineTest : public QObject {
    Q_OBJECT
    EnglishTranslations m_english;

private Q_SLOTS:
    void decisions_data() {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<StallPhase>("phase");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("answer"); // -1 unanswered, 0 no, 1 yes
        QTest::addColumn<bool>("shown");
        // Compared just in rows where a line is shown; in the others it is a filler.
        QTest::addColumn<bool>("restart");
        // Held as a QString because operator<< stores the type it is given, and that must match
        // the type of the method column.
        const QString ytdlp = DownloadMethod::ytdlp;
        const QString postOnce = DownloadMethod::ytdlpPostOnce;
        using S = DownloadStatus;
        using P = StallPhase;
        // The one case here that offers a restart: a transfer that is downloading, a repeatable
        // method and a yes from the engine. The next three rows each spoil a single one of these
        // conditions and keep the line but lose the offer.
        QTest::newRow("transfer, engine can restart")
            << S::downloading << P::download << ytdlp << 1 << true << true;
        QTest::newRow("transfer, engine cannot")
            << S::downloading << P::download << ytdlp << 0 << true << false;
        QTest::newRow("transfer, answer pending")
            << S::downloading << P::download << ytdlp << -1 << true << false;
        // The engine says yes, yet the method alone rules the restart out.
        QTest::newRow("one-shot POST never restarts")
            << S::downloading << P::download << postOnce << 1 << true << false;
        // A download stall shows just while the row is downloading. In this and the next two rows
        // the status has moved on, so a stall still on record must stay hidden.
        QTest::newRow("download stall on a paused row")
            << S::paused << P::download << ytdlp << 1 << false << false;
        QTest::newRow("download stall on a queued row")
            << S::queued << P::download << ytdlp << 1 << false << false;
        QTest::newRow("download stall while merging")
            << S::merging << P::download << ytdlp << 1 << false << false;
        // Encode stalls show while converting or post-processing, and a yes from the engine brings
        // no restart offer there.
        QTest::newRow("encode stall while converting")
            << S::converting << P::encode << ytdlp << 1 << true << false;
        QTest::newRow("encode stall while post-processing")
            << S::postProcessing << P::encode << ytdlp << 1 << true << false;
        QTest::newRow("encode stall on a transfer")
            << S::downloading << P::encode << ytdlp << 1 << false << false;
    }
    void decisions() {
        QFETCH(DownloadStatus, status);
        QFETCH(StallPhase, phase);
        QFETCH(QString, method);
        QFETCH(int, answer);
        QFETCH(bool, shown);
        QFETCH(bool, restart);
        DownloadEntity d = download(7, status);
        d.downloadMethod = method;
        // The answer becomes an optional: -1 gives nullopt, 0 gives false and 1 gives true, so
        // "not answered yet" stays apart from "no".
        const auto line = DownloadStallLine::present(
            d, stallOf(7, phase, 10), answer < 0 ? std::nullopt : std::optional<bool>(answer == 1));
        QCOMPARE(line.has_value(), shown);
        // Without a line there is no offer to read, and dereferencing the empty optional would be
        // undefined.
        if (line)
            QCOMPARE(line->offersRestart, restart);
        // Without a stall there is no line, whatever the status and even when a restart is
        // supported.
        QVERIFY(!DownloadStallLine::present(d, std::nullopt, true));
    }

    void minutesFromTicks_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        // Two ticks make a minute and a half minute is dropped: 10 / 2 and 11 / 2 both give 5, 12
        // / 2 gives 6.
        QTest::newRow("10") << 10 << QStringLiteral("No progress for 5 minutes.");
        QTest::newRow("11") << 11 << QStringLiteral("No progress for 5 minutes.");
        QTest::newRow("12") << 12 << QStringLiteral("No progress for 6 minutes.");
    }
    void minutesFromTicks() {
        QFETCH(int, ticks);
        QFETCH(QString, text);
        const auto line = DownloadStallLine::present(download(1, DownloadStatus::downloading),
                                                     stallOf(1, StallPhase::download, ticks), std::nullopt);
        QCOMPARE(line->text, text);
    }

    // A stall of one download touches that row's stall roles only.
    void onlyTheStalledRowChanges() {
        DownloadListItemModel model;
        // Attached before the first input, so that it checks the model's signals and indexes
        // through all the changes below.
        QAbstractItemModelTester tester(&model);
        model.setInput(
            listOf({download(1, DownloadStatus::downloading), download(2, DownloadStatus::downloading),
                    download(3, DownloadStatus::paused)}),
            {}, {});
        // Created after the first input, so its signals are not counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Looks rows up by download id, so the checks do not depend on the order in which the
        // model lists them. An unknown id gives -1, which makes an invalid index.
        const auto rowOf = [&model](qint64 id) {
            for (int r = 0; r < model.rowCount(); ++r) {
                if (model.data(model.index(r), DownloadListItemModel::DownloadIdRole).toLongLong() == id)
                    return r;
            }
            return -1;
        };
        const auto text = [&](qint64 id) {
            return model.data(model.index(rowOf(id)), DownloadListItemModel::StallTextRole).toString();
        };
        // Expects exactly one signal, covering one row and naming just the stall roles. Taking it
        // out of the spy leaves the count at 0 for the next step.
        const auto expectOne = [&](qint64 id) {
            QCOMPARE(changed.count(), 1);
            const QList<QVariant> args = changed.takeFirst();
            QCOMPARE(args[0].toModelIndex().row(), rowOf(id));
            QCOMPARE(args[1].toModelIndex().row(), rowOf(id));
            QCOMPARE(args[2].value<QList<int>>(), DownloadListItemModel::stallRoles());
        };

        model.setStalls({{2, stallOf(2, StallPhase::download, 10)}});
        expectOne(2);
        QCOMPARE(text(2), QStringLiteral("No progress for 5 minutes."));
        QVERIFY(text(1).isEmpty());
        QVERIFY(!model.data(model.index(rowOf(2)), DownloadListItemModel::StallRestartRole).toBool());

        // The same stall again, and a stall of a paused row, change nothing.
        model.setStalls(
            {{2, stallOf(2, StallPhase::download, 10)}, {3, stallOf(3, StallPhase::download, 10)}});
        QCOMPARE(changed.count(), 0);

        // The answer arrives apart from the stall and is kept per download; it has to refresh the
        // row although the stall itself did not change.
        model.setStallRestartSupported(2, true);
        expectOne(2);
        QVERIFY(model.data(model.index(rowOf(2)), DownloadListItemModel::StallRestartRole).toBool());

        // Two more ticks move the text from 5 to 6 minutes. Download 3 leaves the map in the same
        // call without a signal, since its paused row showed nothing.
        model.setStalls({{2, stallOf(2, StallPhase::download, 12)}});
        expectOne(2);
        QCOMPARE(text(2), QStringLiteral("No progress for 6 minutes."));

        // Each call replaces the whole set, so an id that is left out loses its line.
        model.setStalls({});
        expectOne(2);
        QVERIFY(text(2).isEmpty());

        // A stall published before a status change shows once the row matches it.
        model.setStalls({{3, stallOf(3, StallPhase::download, 10)}});
        QCOMPARE(changed.count(), 0);
        // No stalls are passed here: the text must come from the one the model kept while the row
        // was paused.
        model.setInput(
            listOf({download(1, DownloadStatus::downloading), download(2, DownloadStatus::downloading),
                    download(3, DownloadStatus::downloading)}),
            {}, {});
        QCOMPARE(text(3), QStringLiteral("No progress for 5 minutes."));
    }

    // From the watchdog through the providers to the list: the restart is
    // offered once the engine said yes, keep waiting hides the line, and a
    // stall that went and came back asks the engine again.
    void feedFollowsTheWatchdog() {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        // Holds one entry per question put to the engine, so its size tells how often the provider
        // was built.
        QList<std::shared_ptr<RestartAnswer>> asked;
        ProviderContainer container({
            clockProvider.overrideWithShared(clock),
            timerSourceProvider.overrideWithShared(timers),
            stallRestartSupportedProvider.overrideWith([&asked](ProviderRef&, qint64) {
                asked << std::make_shared<RestartAnswer>();
                // The value stays loading until the test calls give() on this entry.
                return std::make_shared<AsyncValue<bool>>(asked.last()->wait());
            }),
        });
        auto model = std::make_shared<DownloadListItemModel>();
        model->setInput(
            listOf({download(1, DownloadStatus::downloading), download(2, DownloadStatus::downloading)}), {},
            {});
        DownloadStallWatchdog& watchdog = container.read(downloadStallWatchdogProvider);
        // The sampler below captures this by reference, so changing it is how the test makes the
        // download progress.
        qint64 bytes = 0;
        // Samples download 1 and leaves download 2 out, so any change on the second row would be
        // wrong.
        watchdog.attach({}, {}, [&bytes] {
            return std::vector<StallSample>{{1, QStringLiteral("1:1"), StallPhase::download,
                                             DownloadProgressSnapshot{1, bytes, 100, 0}, std::nullopt}};
        });
        DownloadStallFeed feed(DownloadStallWatch::fromContainer(container), {model});
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        const auto role = [&model](int r, int role) { return model->data(model->index(r), role); };

        // The first look has nothing to compare with and the next ten find the same byte count.
        // Ten ticks, like eleven, read as 5 minutes.
        for (int look = 0; look < 11; ++look)
            watchdog.runTick();
        QCOMPARE(role(0, DownloadListItemModel::StallTextRole).toString(),
                 QStringLiteral("No progress for 5 minutes."));
        QVERIFY(!role(0, DownloadListItemModel::StallRestartRole).toBool());
        // Eleven looks, but a single question for the one stall.
        QCOMPARE(asked.size(), 1);
        asked[0]->give(true);
        // The answer travels through coroutines, so this keeps the event loop turning until the
        // role follows.
        QTRY_VERIFY(role(0, DownloadListItemModel::StallRestartRole).toBool());
        for (const QList<QVariant>& args : changed)
            QCOMPARE(args[0].toModelIndex().row(), 0);

        // The bytes have not moved, so it is this call alone that hides the line together with the
        // restart offer.
        feed.keepWaiting(1);
        QVERIFY(role(0, DownloadListItemModel::StallTextRole).toString().isEmpty());
        QVERIFY(!role(0, DownloadListItemModel::StallRestartRole).toBool());

        // Going from 0 to 10 bytes ends the first stall; the count then stands still again, which
        // makes a second one with a question of its own.
        bytes = 10;
        for (int look = 0; look < 11; ++look)
            watchdog.runTick();
        QCOMPARE(asked.size(), 2);
        // The earlier yes must not carry over while the new question is open.
        QVERIFY(!role(0, DownloadListItemModel::StallRestartRole).toBool());
        asked[1]->give(false);
        // The restart role is already false, so waiting for it would pass before the answer
        // arrived. Waiting for the provider to leave its loading state makes the next checks
        // count.
        QTRY_VERIFY(!container.read(stallRestartSupportedProvider(1)).isLoading());
        QVERIFY(!role(0, DownloadListItemModel::StallRestartRole).toBool());
        QVERIFY(!role(0, DownloadListItemModel::StallTextRole).toString().isEmpty());
    }
};

KORVEL_TEST_CLASS(DownloadStallLineTest);
#include "tst_download_stall_line.moc"
