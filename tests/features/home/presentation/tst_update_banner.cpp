/*
 * Exercises the update banner's model without a network, a real clock or an installed translation,
 * except in the language test, which loads the real texts. A fixture holds the shared parts the
 * banner is built over, and a test drives it from both sides: it pushes offers and update states
 * in, then reads the banner's properties or the calls the fakes recorded. Work the banner puts
 * off, such as the automatic download and the report that it appeared, happens only once the test
 * calls frame(). Presses on buttons are checked right after the call, with no frame between.
 */
#include "core/navigation/update_dialog_requests.h"
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "self_update_fixture.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/ui/update_dialog_model.h"
#include "features/home/presentation/update_banner_model.h"
#include "features/home/presentation/update_dialog_binding.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// A banner over a fake self-update, recorded analytics and browser, and
// timers that fire only when the test lets a frame pass.
struct BannerFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Takes the clock above, so the clock has to be declared first: members are initialised in
    // declaration order.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer =
        std::make_shared<StateCell<std::optional<UpdateCheckResponse>>>();
    std::shared_ptr<FakeSelfUpdate> updates = std::make_shared<FakeSelfUpdate>();
    std::shared_ptr<UpdateDialogRequests> dialogRequests = std::make_shared<UpdateDialogRequests>();
    std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
    std::shared_ptr<RecordedDesktop> desktop = std::make_shared<RecordedDesktop>();
    // This and the next two references are short names for fields inside the recorders above. They
    // bind once, so giving events or desktop another object later would leave them on the old one.
    QList<Tracked>& tracked = events->tracked;
    QList<QUrl>& opened = desktop->opened;
    bool& analyticsThrows = events->throws;
    // Declared last, so it is destroyed first, while the fakes it was given are still held by the
    // fixture.
    std::unique_ptr<UpdateBannerModel> banner;

    // Builds the banner over an offer and an update state that are already in place. The first
    // reading of a test therefore shows what the banner takes from the current values, not from a
    // change signal.
    explicit BannerFixture(std::optional<UpdateCheckResponse> initial = {}, UpdateState state = {},
                           Brand brand = Brand::korvel)
    {
        offer->set(std::move(initial));
        // Written straight into the field, as there is no banner to notify yet. Later changes in
        // the tests go through set() instead.
        updates->current = std::move(state);
        UpdateBannerModel::Services services;
        services.offer = offer;
        services.updates = updates;
        services.events = events;
        services.desktop = desktop;
        services.timers = timers;
        services.dialogRequests = dialogRequests;
        // Older than the versions offered in these tests: 2.5.0, 2.5.1 and 2.6.0.
        services.runningVersion = u"2.4.0"_s;
        services.brand = brand;
        services.website = QUrl(u"https://korvel.app"_s);
        // The services are moved away here, but the fixture keeps its own shared pointers to the
        // same objects, and that is how a test reaches what the banner uses.
        banner = std::make_unique<UpdateBannerModel>(std::move(services));
    }

    // Advancing by zero leaves the time where it is, so this runs just the timers already due,
    // such as those started with no delay.
    void frame() { timers->advance(Microseconds(0)); }
    QStringList trackedNames() const
    {
        QStringList names;
        for (const Tracked& t : tracked)
            names << t.name;
        return names;
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Tests that need a banner with working services create their own BannerFixture, so
// recorded calls don't carry over from one test or row to the next.
class UpdateBannerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The banner's texts follow a language switch at once, not at the next change of the update.
    void aLanguageSwitchRedrawsTheTexts()
    {
        MemoryStore preferences = makeMemoryStore();
        // Reads the real translation files, so KORVEL_SOURCE_DIR must point at the source tree.
        // With the variable unset the path would shrink to /assets/translations at the root.
        const auto translations = std::make_shared<l10n::TranslationService>(
            l10n::translationFolderReader(qEnvironmentVariable("KORVEL_SOURCE_DIR") + u"/assets/translations"_s),
            preferences.store);
        waitTask(translations->initialise(u"en_US"_s));
        // The installed service is global, and other tests here, such as stepTable, expect keys to
        // read as themselves. The earlier service is kept so it can be put back after the banner
        // is gone.
        const auto before = AppLocalizations::service();
        AppLocalizations::install(translations);
        {
            // The inner scope ends the banner's life before the earlier service is installed
            // again, so no banner sees that second switch.
            BannerFixture f(offerOf(u"2.5.0"_s, false));
            const QString english = f.banner->title();
            QVERIFY(english.contains(u"2.5.0"_s));
            // Starts listening after the English title was read, so what it counts comes from the
            // language switch. One signal is enough; several would pass too.
            QSignalSpy redrawn(f.banner.get(), &UpdateBannerModel::changed);
            waitTask(translations->setLanguage(u"de"_s));
            QVERIFY(!redrawn.isEmpty());
            QVERIFY(f.banner->title() != english);
            // The version must be filled into the new text as well, not only into the first one.
            QVERIFY(f.banner->title().contains(u"2.5.0"_s));
        }
        AppLocalizations::install(before);
    }

    // Covers both forms of having nothing to offer: an empty cell, and a response that is present
    // but says no update is available.
    void noOfferShowsNothing()
    {
        BannerFixture f;
        QVERIFY(!f.banner->isVisible());
        UpdateCheckResponse none = offerOf(u"2.5.0"_s, false);
        none.updateAvailable = false;
        f.offer->set(none);
        QVERIFY(!f.banner->isVisible());
        QVERIFY(!f.banner->hasPrimaryAction());
        // The report of an appearance waits for a frame, so the empty list means something only
        // after one has passed.
        f.frame();
        QVERIFY(f.tracked.isEmpty());
    }

    // Title, icon, action and dismiss button for every step of the update.
    void stepTable_data()
    {
        QTest::addColumn<UpdateState>("state");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("withUrl");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("primary");
        // An empty "primary" in a row means the banner has no action button. The columns "dismiss"
        // and "errorColour" hold the expected answers of the model, while "state", "mandatory" and
        // "withUrl" are the input.
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<bool>("errorColour");

        const UpdateState idle = stateOf(UpdateStatus::idle);
        QTest::newRow("idle") << idle << false << true << "home.updateAvailable" << "system_update" << "update.updateNow"
                              << true << false;
        // Without a download address the button changes from updating in place to
        // update.downloadUpdate, which leads to the website.
        QTest::newRow("idle without url") << idle << false << false << "home.updateAvailable" << "system_update"
                                          << "update.downloadUpdate" << true << false;
        QTest::newRow("idle mandatory") << idle << true << true << "home.requiredUpdate" << "system_update"
                                        << "update.updateNow" << false << false;
        QTest::newRow("idle mandatory without url") << idle << true << false << "home.requiredUpdate" << "system_update"
                                                    << "update.downloadUpdate" << false << false;
        QTest::newRow("downloading") << stateOf(UpdateStatus::downloading) << false << true << "autoUpdate.downloading"
                                     << "downloading" << "" << true << false;
        QTest::newRow("downloading mandatory") << stateOf(UpdateStatus::downloading) << true << true
                                               << "autoUpdate.downloading" << "downloading" << "" << false << false;
        QTest::newRow("waiting") << stateOf(UpdateStatus::waitingToRetry) << false << true << "autoUpdate.waitingToRetry"
                                 << "schedule" << "" << true << false;
        QTest::newRow("verifying") << stateOf(UpdateStatus::verifying) << false << true << "autoUpdate.verifying"
                                   << "verified" << "" << true << false;
        QTest::newRow("ready") << stateOf(UpdateStatus::readyToInstall) << false << true << "autoUpdate.restartRequired"
                               << "check_circle" << "update.restartToUpdate" << true << false;
        // An update that is ready but carries an install error looks failed, yet still offers the
        // restart and not a new download.
        QTest::newRow("ready with error")
            << stateOf(UpdateStatus::readyToInstall, UpdateFailureKind::install, u"installer refused"_s) << false << true
            << "autoUpdate.failed" << "error_outline" << "update.restartToUpdate" << true << true;
        QTest::newRow("ready with error mandatory")
            << stateOf(UpdateStatus::readyToInstall, UpdateFailureKind::install, u"installer refused"_s) << true << true
            << "autoUpdate.failed" << "error_outline" << "update.restartToUpdate" << false << true;
        // The one row where an optional update can't be dismissed: the installation is already
        // under way.
        QTest::newRow("installing") << stateOf(UpdateStatus::installing) << false << true << "autoUpdate.installing"
                                    << "install" << "" << false << false;
        // A package that fails its integrity check leads to the recovery details, where the
        // network and disk failures below offer a plain retry. With no address, the next row falls
        // back to the website.
        QTest::newRow("integrity") << stateOf(UpdateStatus::failed, UpdateFailureKind::integrity) << false << true
                                   << "autoUpdate.failed" << "error_outline" << "update.recoveryDetails" << true << true;
        QTest::newRow("integrity without url") << stateOf(UpdateStatus::failed, UpdateFailureKind::integrity) << false
                                               << false << "autoUpdate.failed" << "error_outline"
                                               << "update.downloadUpdate" << true << true;
        QTest::newRow("network") << stateOf(UpdateStatus::failed, UpdateFailureKind::network) << false << true
                                 << "autoUpdate.failed" << "error_outline" << "update.retry" << true << true;
        QTest::newRow("disk full mandatory") << stateOf(UpdateStatus::failed, UpdateFailureKind::diskFull) << true << true
                                             << "autoUpdate.failed" << "error_outline" << "update.retry" << false << true;
    }
    void stepTable()
    {
        QFETCH(UpdateState, state);
        QFETCH(bool, mandatory);
        QFETCH(bool, withUrl);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, primary);
        QFETCH(bool, dismiss);
        QFETCH(bool, errorColour);
        BannerFixture f(offerOf(u"2.5.0"_s, mandatory, withUrl), state);
        QVERIFY(f.banner->isVisible());
        // Without an installed translation every key reads as itself.
        QCOMPARE(f.banner->title(), title);
        QCOMPARE(f.banner->iconName(), icon);
        QCOMPARE(f.banner->primaryLabel(), primary);
        QCOMPARE(f.banner->hasPrimaryAction(), !primary.isEmpty());
        QCOMPARE(f.banner->canDismiss(), dismiss);
        // Uses the effective status, which can differ from the state passed in: in "ready with
        // error" the state is readyToInstall, but the banner must answer Failed.
        QCOMPARE(f.banner->effectiveStatus() == UpdateBannerModel::Failed, errorColour);
        // Holds for the fixture's default brand; eachBrandShapesTheBanner checks the others.
        QCOMPARE(f.banner->showsBrandLogo(), state.status == UpdateStatus::idle && !mandatory);
        // Unlike the logo, the click does not depend on whether the update is mandatory.
        QCOMPARE(f.banner->isClickable(), state.status == UpdateStatus::idle);
    }

    // Each product shapes the banner: its corners, and whether its logo shows.
    void eachBrandShapesTheBanner_data()
    {
        QTest::addColumn<int>("brand");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("actionRadius");
        QTest::addColumn<bool>("logo");
        QTest::newRow("korvel") << int(Brand::korvel) << 3.0 << 3.0 << true;
        QTest::newRow("murello") << int(Brand::murello) << 12.0 << 999.0 << false;
        QTest::newRow("ostrane") << int(Brand::ostrane) << 12.0 << 10.0 << false;
        QTest::newRow("dunvale") << int(Brand::dunvale) << 12.0 << 10.0 << false;
    }
    void eachBrandShapesTheBanner()
    {
        QFETCH(int, brand);
        BannerFixture f(offerOf(u"2.5.0"_s, false, true), {}, Brand(brand));
        // QTEST compares with the named column of the current row directly, so these columns need
        // no QFETCH.
        QTEST(f.banner->radius(), "radius");
        QTEST(f.banner->actionRadius(), "actionRadius");
        QTEST(f.banner->showsBrandLogo(), "logo");
    }

    // Follows one fixture through the automatic start, the guard against repeating it, and the
    // retry that lifts the guard. The download counts add up along the way: 1 automatic, 2 after
    // the click, 3 after the new automatic start.
    void mandatoryUpdateStartsDownloadingOnceAfterTheFrame()
    {
        BannerFixture f(offerOf(u"2.5.0"_s, true));
        // Building the banner must not start the download by itself; the start waits for the
        // frame.
        QVERIFY(f.updates->downloads.isEmpty());
        f.frame();
        QCOMPARE(f.updates->downloads.size(), 1);
        const UpdateDownloadRequest& request = f.updates->downloads.first();
        QCOMPARE(request.source, u"mandatory_auto"_s);
        QCOMPARE(request.url, u"https://127.0.0.1:9/korvel-2.5.0.AppImage"_s);
        QCOMPARE(request.checksum, QString(64, u'a'));
        QCOMPARE(request.version, u"2.5.0"_s);
        QCOMPARE(request.size, std::optional<qint64>(2'500'000));

        // Back to idle (a reset elsewhere), the same offer again: no second start.
        f.updates->set(stateOf(UpdateStatus::downloading));
        f.updates->set(stateOf(UpdateStatus::idle));
        // The offer now names 2.5.1, and there is still no second automatic start. The guard is
        // not tied to a version: a newer mandatory offer alone doesn't lift it.
        f.offer->set(offerOf(u"2.5.1"_s, true));
        f.frame();
        QCOMPARE(f.updates->downloads.size(), 1);

        // A failure and the retry: reset, a click start, and the automatic start re-armed.
        f.updates->set(stateOf(UpdateStatus::failed, UpdateFailureKind::network));
        // On a failed update the button does two things at once, without a frame: it resets the
        // self-update and starts a download marked as a click.
        f.banner->pressPrimary();
        QCOMPARE(f.updates->resets, 1);
        QCOMPARE(f.updates->downloads.size(), 2);
        QCOMPARE(f.updates->downloads.last().source, u"banner_click"_s);
        // The retry lifted the guard, so the same return to idle that did nothing earlier now
        // leads to another automatic start on the next frame.
        f.updates->set(stateOf(UpdateStatus::idle));
        f.frame();
        QCOMPARE(f.updates->downloads.size(), 3);
        QCOMPARE(f.updates->downloads.last().source, u"mandatory_auto"_s);
    }

    // With no address there is nothing to download, so neither the frame nor the button may reach
    // the self-update. The button opens the website instead.
    void mandatoryUpdateWithoutAddressOffersTheWebsite()
    {
        BannerFixture f(offerOf(u"2.5.0"_s, true, false));
        f.frame();
        QVERIFY(f.updates->downloads.isEmpty());
        QCOMPARE(f.banner->primaryLabel(), u"update.downloadUpdate"_s);
        f.banner->pressPrimary();
        QCOMPARE(f.opened, QList<QUrl>{QUrl(u"https://korvel.app"_s)});
        QVERIFY(f.updates->downloads.isEmpty());
    }

    void appearanceIsReportedOncePerVersion()
    {
        BannerFixture f(offerOf(u"2.5.0"_s, false));
        QVERIFY(f.tracked.isEmpty());
        f.frame();
        QCOMPARE(f.trackedNames(), QStringList{u"update_banner_visible"_s});
        // Compares the whole map, so an extra property in the report would fail the test too.
        QCOMPARE(f.tracked.first().properties,
                 (QVariantMap{{u"version"_s, u"2.5.0"_s}, {u"is_mandatory"_s, false}}));
        // Rebuilds for the same version send nothing.
        f.updates->set(stateOf(UpdateStatus::downloading));
        // A new response object with the same version: the report is tied to the version, not to
        // the object or to the change of the offer.
        f.offer->set(offerOf(u"2.5.0"_s, false));
        f.frame();
        QCOMPARE(f.tracked.size(), 1);
        // A new version while visible is reported again.
        f.offer->set(offerOf(u"2.6.0"_s, false));
        f.frame();
        QCOMPARE(f.tracked.size(), 2);
        QCOMPARE(f.tracked.last().properties.value(u"version"_s).toString(), u"2.6.0"_s);
    }

    void dismissReportsAndClearsTheOfferEvenWhenAnalyticsFails_data()
    {
        QTest::addColumn<bool>("analyticsThrows");
        QTest::newRow("analytics up") << false;
        QTest::newRow("analytics throws") << true;
    }
    void dismissReportsAndClearsTheOfferEvenWhenAnalyticsFails()
    {
        QFETCH(bool, analyticsThrows);
        BannerFixture f(offerOf(u"2.5.0"_s, false));
        // Set before the frame, so in the throwing row the report of the appearance fails as well
        // as the one of the dismissal, and neither may stop the banner.
        f.analyticsThrows = analyticsThrows;
        f.frame();
        f.banner->dismiss();
        // Dismissing empties the shared offer itself, so other readers of the cell lose the offer
        // too. It is not just a hidden flag in the banner.
        QVERIFY(!f.offer->state().has_value());
        QVERIFY(!f.banner->isVisible());
        if (!analyticsThrows) {
            QCOMPARE(f.tracked.last().name, u"update_banner_dismissed"_s);
            QCOMPARE(f.tracked.last().properties, (QVariantMap{{u"version"_s, u"2.5.0"_s}}));
        }
    }

    void mandatoryUpdateCannotBeDismissed()
    {
        BannerFixture f(offerOf(u"2.5.0"_s, true));
        // Calls the model directly, past the missing button, so the refusal has to sit in
        // dismiss() itself.
        f.banner->dismiss();
        QVERIFY(f.offer->state().has_value());
    }

    void subtitles_data()
    {
        QTest::addColumn<UpdateState>("state");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("lines");
        UpdateState known = stateOf(UpdateStatus::downloading);
        // Chosen to show that the percentage is cut off and not rounded: 42.9 reads as 42%. Sizes
        // count 1,048,576 bytes to the MB, so 1,048,576 received is 1.0 MB and 2,500,000 in total
        // is 2.38, shown as 2.4 MB.
        known.progress = 0.429;
        known.receivedBytes = 1'048'576;
        known.totalBytes = 2'500'000;
        QTest::newRow("downloading known size") << known << u"42% — 1.0 MB / 2.4 MB"_s << 1;
        UpdateState unknown = known;
        // A total of zero stands for an unknown size. The line is then left out completely,
        // although the progress and received bytes are still set.
        unknown.totalBytes = 0;
        QTest::newRow("downloading unknown size") << unknown << QString() << 1;
        QTest::newRow("idle notes") << stateOf(UpdateStatus::idle) << u"Faster downloads"_s << 1;
        QTest::newRow("failed disk") << stateOf(UpdateStatus::failed, UpdateFailureKind::diskFull)
                                     << u"update.failureDiskFullHint"_s << 1;
        // A failure that gives no kind still gets a hint, the general one.
        QTest::newRow("failed without kind") << stateOf(UpdateStatus::failed) << u"update.prepareFailedHint"_s << 1;
        QTest::newRow("ready, install failed")
            << stateOf(UpdateStatus::readyToInstall, UpdateFailureKind::install, u"installer refused"_s)
            << u"autoUpdate.notAppliedBody"_s << 2;
        // No failure kind here: the banner tells a waiting install from a failed one by this error
        // text, and shows a different hint. Both ready rows with an error allow two lines; the
        // other rows keep to one.
        QTest::newRow("ready, waiting for work")
            << stateOf(UpdateStatus::readyToInstall, std::nullopt, UpdateDialogModel::installWaitingError())
            << u"update.installWaitingHint"_s << 2;
        QTest::newRow("ready") << stateOf(UpdateStatus::readyToInstall) << QString() << 1;
    }
    void subtitles()
    {
        QFETCH(UpdateState, state);
        QFETCH(QString, subtitle);
        QFETCH(int, lines);
        BannerFixture f(offerOf(u"2.5.0"_s, false), state);
        QCOMPARE(f.banner->subtitle(), subtitle);
        QCOMPARE(f.banner->subtitleLines(), lines);
    }

    // The update-ready notification asks for the dialog of a ready update,
    // which a click on the banner would not open; without an offer nothing opens.
    void aRequestFromOutsideOpensTheDialogWhileAnOfferIsAvailable_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("opened");
        QTest::newRow("ready update") << true << 1;
        QTest::newRow("no offer") << false << 0;
    }
    void aRequestFromOutsideOpensTheDialogWhileAnOfferIsAvailable()
    {
        QFETCH(bool, offered);
        QFETCH(int, opened);
        // The explicit optional gives both branches of the condition a common type, as a plain
        // response and nullopt have none.
        BannerFixture f(offered ? std::optional(offerOf(u"2.5.0"_s, false)) : std::nullopt,
                        stateOf(UpdateStatus::readyToInstall));
        QSignalSpy dialog(f.banner.get(), &UpdateBannerModel::dialogRequested);
        // Goes through the shared request object and not the banner, as the notification would.
        // The banner has to be listening to it from the moment it is built.
        f.dialogRequests->request();
        QCOMPARE(dialog.size(), opened);
    }

    // The self-update and the crash signals may be missing; every other
    // part is refused where the banner is built, naming it.
    void aMissingPartIsRefusedWhereTheBannerIsBuilt_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("usage events") << u"usage events"_s;
        QTest::newRow("desktop") << u"desktop"_s;
        QTest::newRow("timer source") << u"timer source"_s;
        QTest::newRow("dialog requests") << u"dialog requests"_s;
        QTest::newRow("update offer") << u"update offer"_s;
    }
    void aMissingPartIsRefusedWhereTheBannerIsBuilt()
    {
        QFETCH(QString, part);
        const auto clock = std::make_shared<ManualClock>();
        // Starts from a set with every required part and then takes one away, so the missing part
        // is the only reason for the refusal. The self-update is never set here, which must not be
        // what the error names.
        UpdateBannerModel::Services services;
        services.offer = std::make_shared<StateCell<std::optional<UpdateCheckResponse>>>();
        services.events = std::make_shared<RecordedEvents>();
        services.desktop = std::make_shared<RecordedDesktop>();
        services.timers = std::make_shared<ManualTimerSource>(clock);
        services.dialogRequests = std::make_shared<UpdateDialogRequests>();
        if (part == u"usage events"_s)
            services.events.reset();
        else if (part == u"desktop"_s)
            services.desktop.reset();
        else if (part == u"timer source"_s)
            services.timers.reset();
        else if (part == u"dialog requests"_s)
            services.dialogRequests.reset();
        else
            services.offer.reset();
        try {
            UpdateBannerModel banner(std::move(services));
            // Reached only if the constructor did not throw.
            QFAIL("the banner was built without a part");
        } catch (const std::invalid_argument& error) {
            // The message must contain the row's text, so these part names are fixed wording. On a
            // mismatch the actual message is printed.
            QVERIFY2(QString::fromUtf8(error.what()).contains(part), error.what());
        }
    }

    // Walks one banner through the steps of an update in order. The recorders are never cleared,
    // so each expected count includes the steps before it.
    void actionsReachTheSelfUpdate()
    {
        BannerFixture f(offerOf(u"2.5.0"_s, false));
        f.banner->pressPrimary();
        QCOMPARE(f.updates->downloads.size(), 1);
        QCOMPARE(f.updates->downloads.first().source, u"banner_click"_s);

        f.updates->set(stateOf(UpdateStatus::downloading));
        // The bar has a definite value while downloading, but only an indeterminate one while the
        // package is verified.
        QVERIFY(f.banner->showProgress());
        QVERIFY(!f.banner->progressIndeterminate());
        f.updates->set(stateOf(UpdateStatus::verifying));
        QVERIFY(f.banner->progressIndeterminate());

        // Only a waiting update opens the dialog on a click.
        QSignalSpy dialog(f.banner.get(), &UpdateBannerModel::dialogRequested);
        // The state is still verifying at this point, so the click must be ignored.
        f.banner->open();
        QCOMPARE(dialog.size(), 0);

        f.updates->set(stateOf(UpdateStatus::readyToInstall));
        f.banner->pressPrimary();
        QCOMPARE(f.updates->installs, 1);

        // A damaged package: the recovery details open the update dialog,
        // which offers the website.
        f.updates->set(stateOf(UpdateStatus::failed, UpdateFailureKind::integrity));
        f.banner->pressPrimary();
        QCOMPARE(dialog.size(), 1);
        // Showing the recovery details must leave the failed update alone; the reset comes only
        // when the dialog's own button is pressed below.
        QCOMPARE(f.updates->resets, 0);
        UpdateDialogModel* model = f.banner->dialog()->model();
        QCOMPARE(model->status(), UpdateDialogModel::Failed);
        QVERIFY(model->showWebsiteButton());
        model->pressWebsite();
        // The dialog uses the same desktop and website as the banner, so its website button is
        // recorded in the same list.
        QCOMPARE(f.opened, QList<QUrl>{QUrl(u"https://korvel.app"_s)});
        QVERIFY(!model->websiteOpenFailed());
        // The dialog's button resets and downloads again like the banner's retry, but names itself
        // as the source, which keeps the two apart.
        model->pressPrimary();
        QCOMPARE(f.updates->resets, 1);
        QCOMPARE(f.updates->downloads.last().source, u"dialog_click"_s);

        f.updates->set(stateOf(UpdateStatus::idle));
        f.banner->open();
        // One request from the recovery details and one from this click on an idle update.
        QCOMPARE(dialog.size(), 2);
        // The dialog closes when the offer goes away.
        QSignalSpy available(f.banner->dialog(), &UpdateDialogBinding::availableChanged);
        // The spy above is created after the dialog was requested, so the single change it counts
        // is the one caused by taking the offer away.
        f.offer->set(std::nullopt);
        QCOMPARE(available.size(), 1);
        QVERIFY(!f.banner->dialog()->available());
    }
};

KORVEL_TEST_CLASS(UpdateBannerTest);
#include "tst_update_banner.moc"
