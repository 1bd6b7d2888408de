/*
 * Tests which banners ShellStatusBanners shows and how its repair of missing tools ends. A test
 * fills a BannerFixture, calls make() to wire the fixture's fields into the banners as callbacks,
 * then reads back the model's rows and the snack bar. The repair runs as a coroutine inside the
 * fixture: it counts itself, may wait on a latch, sends the prepared progress and may throw. The
 * refresh that follows swaps in the next list of missing tools, which decides whether the banner
 * stays.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "core/ui/app_snack_bar.h"
#include "core/utils/process/latch.h"
#include "features/shell/presentation/shell_status_banners.h"
#include "support/counting_tool_facts_refresh.h"
#include "support/fixed_snack_bar_host.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Sources the test sets: what is missing, whether online, and how a repair goes.
struct BannerFixture {
    // No value means not known yet, which differs from an empty list, meaning that nothing is
    // missing.
    std::optional<QList<BinaryType>> missing;
    std::optional<bool> online;
    QList<BinaryManagerProgress> repairEvents;
    bool repairThrows = false;
    // Holds the repair until opened, when set.
    std::shared_ptr<Latch> hold;
    // What is missing once the repair has run.
    std::optional<QList<BinaryType>> missingAfterRepair;
    int repairs = 0;
    int refreshes = 0;
    // One entry per call, so a test sees both how often marks were cleared and for which tools.
    QList<QList<BinaryType>> cleared;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    AppSnackBar snackBar{clock, timers};
    // Declared last and so destroyed first, while the snack bar and the fields its callbacks read
    // still exist.
    std::unique_ptr<ShellStatusBanners> banners;

    // The callbacks capture this, so the fixture must stay where it is once this has run. They
    // read the fields when called, so a value changed later, as the refresh does with missing, is
    // seen on the next read.
    void make()
    {
        ShellStatusBanners::Sources sources;
        sources.missingTools = [this] { return missing; };
        sources.online = [this] { return online; };
        sources.downloadAllMissing = [this](SetupProgressSink sink) -> QCoro::Task<> {
            // Counted before the wait, so a repair held at the latch already shows in the count.
            ++repairs;
            if (hold)
                co_await hold->wait();
            for (const BinaryManagerProgress& event : repairEvents)
                sink(event);
            if (repairThrows)
                throw std::runtime_error("no network");
            co_return;
        };
        sources.clearOptionalSkipMarks = [this](QList<BinaryType> tools) { cleared << tools; };
        // Plays the part of looking at the disk again. A test that leaves missingAfterRepair unset
        // ends up with an unknown list here, not an empty one.
        sources.refreshTools = std::make_shared<CountingToolFactsRefresh>([this] {
            ++refreshes;
            missing = missingAfterRepair;
        });
        sources.snackBars = std::make_shared<FixedSnackBarHost>(&snackBar);
        banners = std::make_unique<ShellStatusBanners>(std::move(sources));
    }

    // Keeps the model's sorted order, so comparing the result checks the order of the banners as
    // well as their presence.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const AppGlobalBannerRow& row : banners->model()->sorted())
            ids << row.bannerId;
        return ids;
    }
    // Reads the first row, so at least one banner must be shown when this is called.
    bool offersRepair() const
    {
        return banners->model()->sorted().first().hasAction;
    }
};

} // namespace

class ShellStatusBannersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A banner already shown reads in the new language once it is picked.
    void aShownBannerFollowsTheLanguage()
    {
        auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        auto translations = std::make_shared<l10n::TranslationService>(
            l10n::translationFolderReader(l10n::bundledTranslationsFolder()), preferences);
        waitTask(translations->initialise(QStringLiteral("en_US")));
        AppLocalizations::install(translations);
        BannerFixture f;
        f.online = false;
        f.make();
        QCOMPARE(f.banners->model()->sorted().first().message, AppLocalizations::tr(QStringLiteral("offline.banner")));
        // Taken as a string before the switch, because the row read after it is expected to hold
        // other text.
        const QString english = f.banners->model()->sorted().first().message;
        waitTask(translations->setLanguage(QStringLiteral("de")));
        const QString german = f.banners->model()->sorted().first().message;
        // Uninstalled ahead of the two checks below, since a failing QVERIFY returns from the
        // function at once and would skip it.
        AppLocalizations::install(nullptr);
        QVERIFY(german != english);
        QVERIFY(german.startsWith(QStringLiteral("Du bist offline")));
    }

    void toolNamesJoinInOrder()
    {
        QCOMPARE(toolNames({BinaryType::ytDlp, BinaryType::deno}), QStringLiteral("yt-dlp, Deno"));
    }

    void bannersFollowTheSources_data()
    {
        QTest::addColumn<std::optional<QList<BinaryType>>>("missing");
        QTest::addColumn<std::optional<bool>>("online");
        QTest::addColumn<QStringList>("shown");
        const QList<BinaryType> ytdlp{BinaryType::ytDlp};
        QTest::newRow("all well") << std::optional(QList<BinaryType>()) << std::optional(true) << QStringList();
        QTest::newRow("still loading") << std::optional<QList<BinaryType>>() << std::optional<bool>() << QStringList();
        // Both conditions hold at once here, and the missing tools must come before the offline
        // notice.
        QTest::newRow("offline and missing") << std::optional(ytdlp) << std::optional(false)
                                             << QStringList{"missing-binaries", "offline"};
        QTest::newRow("offline only") << std::optional(QList<BinaryType>()) << std::optional(false)
                                      << QStringList{"offline"};
    }
    void bannersFollowTheSources()
    {
        QFETCH(std::optional<QList<BinaryType>>, missing);
        QFETCH(std::optional<bool>, online);
        QFETCH(QStringList, shown);
        BannerFixture f;
        f.missing = missing;
        f.online = online;
        f.make();
        QCOMPARE(f.shownIds(), shown);
    }

    // A gallery-dl that fails keeps the banner and its repair offer, with its
    // skip mark lifted and a failure toast.
    void aFailedRepairKeepsTheBanner()
    {
        BannerFixture f;
        f.missing = QList<BinaryType>{BinaryType::galleryDl};
        // The refresh after the repair finds the same tool missing, so the banner has a reason to
        // stay.
        f.missingAfterRepair = f.missing;
        BinaryManagerProgress failed;
        // The run as a whole reports completed while listing a skipped tool, so completion alone
        // must not lead to a success toast.
        failed.status = BinaryManagerStatus::completed;
        failed.skippedOptional = {BinaryType::galleryDl};
        f.repairEvents = {failed};
        f.make();
        waitTask(f.banners->repairMissingTools(*f.missing));
        QCOMPARE(f.cleared, (QList<QList<BinaryType>>{{BinaryType::galleryDl}}));
        QCOMPARE(f.shownIds(), QStringList{"missing-binaries"});
        QVERIFY(f.offersRepair());
        QCOMPARE(f.snackBar.current().kind, int(AppSnackBar::Error));
    }

    void aRepairThatInstallsEverythingRemovesTheBanner()
    {
        BannerFixture f;
        f.missing = QList<BinaryType>{BinaryType::ytDlp, BinaryType::deno};
        // An empty list, not an unset one: the tools are known to be all there.
        f.missingAfterRepair = QList<BinaryType>();
        f.make();
        waitTask(f.banners->repairMissingTools(*f.missing));
        QCOMPARE(f.refreshes, 1);
        QVERIFY(f.shownIds().isEmpty());
        QCOMPARE(f.snackBar.current().kind, int(AppSnackBar::Success));
    }

    // While a repair runs the banner says so and offers nothing, and a
    // second call does nothing; a thrown repair counts as failed.
    void aRunningRepairIsNotStartedTwiceAndAThrowFails()
    {
        BannerFixture f;
        f.missing = QList<BinaryType>{BinaryType::ffmpeg};
        f.missingAfterRepair = f.missing;
        f.repairThrows = true;
        f.hold = std::make_shared<Latch>();
        f.make();
        // Not awaited yet: the repair stops at the closed latch, which keeps it running during the
        // checks that follow.
        auto first = f.banners->repairMissingTools(*f.missing);
        QVERIFY(f.banners->repairing());
        QVERIFY(!f.offersRepair());
        // This has to finish while the latch is still closed. A second repair that really started
        // would wait there too and raise the count to 2.
        waitTask(f.banners->repairMissingTools(*f.missing));
        f.hold->open();
        waitTask(std::move(first));
        QCOMPARE(f.repairs, 1);
        QCOMPARE(f.snackBar.current().kind, int(AppSnackBar::Error));
        QVERIFY(!f.banners->repairing());
        QVERIFY(f.offersRepair());
    }
};

KORVEL_TEST_CLASS(ShellStatusBannersTest);
#include "tst_shell_status_banners.moc"
