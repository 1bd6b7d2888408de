#include "../../executions/playlist_store/execution_tables_fixture.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"
#include "features/executions/domain/playlist_execution_starter.h"
#include "features/home/presentation/execution_control/home_hero_choice.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {


// The quick download sheet: each opening is recorded by the media's title
// and stays open until the test answers it.
struct FakeSheet final : IntakePrompter {
    QStringList opened;
    std::shared_ptr<Latch> closing = std::make_shared<Latch>();
    std::optional<DownloadConfig> answer;

    void close()
    {
        auto closed = closing;
        closing = std::make_shared<Latch>();
        closed->open();
    }
    QCoro::Task<std::optional<DownloadConfig>> chooseDownloadConfig(VideoInfo info, VideoPlatform,
                                                                    std::optional<FormatPresetExtended>, int) override
    {
        opened << info.title;
        const std::shared_ptr<Latch> waiting = closing;
        auto closed = waiting->wait();
        co_await std::move(closed);
        co_return answer;
    }
};

// The rest of what the hero choice is handed: the shown screen and the
// runner noting each execution set going.
struct FakeHeroPorts final : HomeShownView, PlaylistExecutionStarter {
    QObject screen;
    QPointer<QObject> shown{&screen};
    QStringList runs;
    QPointer<QObject> shownView() const override { return shown; }
    void startPlaylistExecution(const QString& executionId) override { runs << executionId; }
};

HomeHeroChoice::Deps heroDeps(const std::shared_ptr<PlaylistExecutionControls>& executions,
                              const std::shared_ptr<PendingHeroChoices>& choices,
                              const std::shared_ptr<IntakePrompter>& sheet,
                              const std::shared_ptr<FakeHeroPorts>& ports) {
    HomeHeroChoice::Deps deps;
    deps.executions = executions;
    deps.choices = choices;
    deps.view = ports;
    deps.prompter = sheet;
    deps.runner = ports;
    return deps;
}

DownloadConfig configWithOneQuality()
{
    DownloadConfig config;
    Quality quality;
    quality.qualityText = QStringLiteral("720p");
    config.selectedQualities << quality;
    return config;
}

struct HeroFixture {
    ExecutionTablesFixture tables;
    std::shared_ptr<PendingHeroChoices> choices = std::make_shared<PendingHeroChoices>();
    std::shared_ptr<FakeSheet> sheet = std::make_shared<FakeSheet>();
    std::shared_ptr<FakeHeroPorts> ports = std::make_shared<FakeHeroPorts>();
    std::shared_ptr<HomeHeroChoice> hero;

    HeroFixture()
    {
        tables.open();
        hero = std::make_shared<HomeHeroChoice>(heroDeps(tables.repo, choices, sheet, ports));
    }
    ~HeroFixture() { tables.close(); }

    // An execution waiting for its one item's format, with the media pending
    // (titled after the execution) unless `pending` is false.
    void waiting(const QString& id, bool pending = true)
    {
        tables.prepared({PlaylistExecutionItemState::awaitingChoice}, id);
        tables.setSessionState(PlaylistExecutionState::awaitingChoice, id);
        if (!pending)
            return;
        PendingHeroChoice choice;
        choice.info.title = id;
        choices->put(id, choice);
    }
    void ask(const QString& id) { detach(hero->chooseHeroDownloadOptions(id), &m_context); }

private:
    QObject m_context;
};

} // namespace

class HomeHeroChoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sheets open one after the other in the order asked, and a second
    // request for an execution whose sheet is open opens none.
    void sheetsOpenOneAtATimeInCallOrder()
    {
        HeroFixture f;
        f.waiting(QStringLiteral("hero-a"));
        f.waiting(QStringLiteral("hero-b"));
        f.ask(QStringLiteral("hero-a"));
        f.ask(QStringLiteral("hero-b"));
        f.ask(QStringLiteral("hero-a"));
        QTRY_COMPARE(f.sheet->opened, QStringList{QStringLiteral("hero-a")});

        f.sheet->close();
        QTRY_COMPARE(f.sheet->opened, (QStringList{QStringLiteral("hero-a"), QStringLiteral("hero-b")}));
        f.sheet->close();
        QCoreApplication::processEvents();
        QCOMPARE(f.sheet->opened.size(), 2);
    }

    // The choice becomes the plan the item is prepared with again.
    void aChoicePreparesTheItemAgain()
    {
        HeroFixture f;
        f.waiting(QStringLiteral("hero-a"));
        f.sheet->answer = configWithOneQuality();
        f.ask(QStringLiteral("hero-a"));
        QTRY_COMPARE(f.sheet->opened.size(), 1);
        f.sheet->close();
        QTRY_COMPARE(f.ports->runs, QStringList{QStringLiteral("hero-a")});
        const std::optional<PendingHeroChoice> choice = f.choices->find(QStringLiteral("hero-a"));
        QVERIFY(choice && choice->plan);
        QCOMPARE(choice->plan->config, configWithOneQuality());
        QCOMPARE(choice->info.title, QStringLiteral("hero-a"));
        QCOMPARE(f.tables.itemState(QStringLiteral("v0"), QStringLiteral("hero-a")), QStringLiteral("skeleton"));
    }

    // Closed without a choice (or with no quality): the execution keeps
    // waiting and asking again opens the sheet again.
    void aSheetClosedWithoutChoiceChangesNothing_data()
    {
        QTest::addColumn<bool>("emptyChoice");
        QTest::newRow("dismissed") << false;
        QTest::newRow("no quality") << true;
    }
    void aSheetClosedWithoutChoiceChangesNothing()
    {
        QFETCH(bool, emptyChoice);
        HeroFixture f;
        f.waiting(QStringLiteral("hero-a"));
        if (emptyChoice)
            f.sheet->answer = DownloadConfig{};
        bool answered = false;
        const auto asking = [&f, &answered]() -> QCoro::Task<> {
            auto choosing = f.hero->chooseHeroDownloadOptions(QStringLiteral("hero-a"));
            co_await std::move(choosing);
            answered = true;
        };
        auto running = asking();
        QTRY_COMPARE(f.sheet->opened.size(), 1);
        f.sheet->close();
        QTRY_VERIFY(answered);
        QCOMPARE(f.tables.sessionColumn(QStringLiteral("state"), QStringLiteral("hero-a")), QStringLiteral("awaitingChoice"));
        QVERIFY(!f.choices->find(QStringLiteral("hero-a"))->plan);
        QVERIFY(f.ports->runs.isEmpty());
        f.ask(QStringLiteral("hero-a"));
        QTRY_COMPARE(f.sheet->opened.size(), 2);
        f.sheet->close();
    }

    // Without its pending media (the home screen was built again) the item
    // is prepared again at once, without a sheet.
    void withoutItsMediaTheItemIsPreparedAgain()
    {
        HeroFixture f;
        f.waiting(QStringLiteral("hero-a"), false);
        waitTask(f.hero->chooseHeroDownloadOptions(QStringLiteral("hero-a")));
        QVERIFY(f.sheet->opened.isEmpty());
        QCOMPARE(f.ports->runs, QStringList{QStringLiteral("hero-a")});
        QCOMPARE(f.tables.itemState(QStringLiteral("v0"), QStringLiteral("hero-a")), QStringLiteral("skeleton"));
    }

    // An execution cancelled while it waited, or gone, shows no sheet and
    // its pending media is dropped; one paused keeps it.
    void anEndedExecutionDropsItsChoice_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("cancelled") << QStringLiteral("cancelled") << false;
        QTest::newRow("deleted") << QStringLiteral("deleted") << false;
        QTest::newRow("paused") << QStringLiteral("paused") << true;
    }
    void anEndedExecutionDropsItsChoice()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        HeroFixture f;
        f.waiting(QStringLiteral("hero-a"));
        if (change == QLatin1String("cancelled"))
            waitTask(f.tables.repo->cancelExecution(QStringLiteral("hero-a")));
        else if (change == QLatin1String("deleted"))
            waitTask(f.tables.repo->deleteExecution(QStringLiteral("hero-a")));
        else
            QVERIFY(waitTask(f.tables.repo->pauseExecution(QStringLiteral("hero-a"))));
        waitTask(f.hero->chooseHeroDownloadOptions(QStringLiteral("hero-a")));
        QVERIFY(f.sheet->opened.isEmpty());
        QCOMPARE(f.choices->find(QStringLiteral("hero-a")).has_value(), kept);
        QVERIFY(f.ports->runs.isEmpty());
    }
};

KORVEL_TEST_CLASS(HomeHeroChoiceTest);
#include "tst_home_hero_choice.moc"
