/*
 * Checks the settings screen's controller and its saved notice without drawing a window. Some
 * tests build the controller directly, with a fresh section request and a label function that
 * returns each key as its own text, so queries can be matched against known keys. The others go
 * through the fixture, whose services create the controller or the indicator and whose timers the
 * test advances by hand. There the order matters: an indicator has to exist before a write for
 * that write to show, and a request is applied by takeRequest, not on construction.
 */
#include "features/settings/presentation/settings_saved_indicator.h"
#include "features/settings/presentation/settings_screen_controller.h"
#include "features/settings/presentation/settings_view_values.h"
#include "settings_screen_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {
// Writes a switch through the QML path and waits for the store's answer.
void flipNotifications(SettingsScreenFixture& f)
{
    // The two markers are added up because a write may be accepted or refused. Either answer
    // raises the sum by one, so the same helper serves both cases and the caller checks which kind
    // arrived. The sum is read before the write, or an early answer would be missed.
    const int answers = f.notifier->savedMarker() + f.notifier->saveFailedMarker();
    QVERIFY(f.notifier->setValue(u"settings_notifications_enabled"_qs, !f.notifier->state().notificationsEnabled));
    QTRY_COMPARE(f.notifier->savedMarker() + f.notifier->saveFailedMarker(), answers + 1);
}
// Every key reads as itself.
QString echo(const QString& key) { return key; }
} // namespace

class SettingsScreenControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRequestIsTakenOnceAfterTheFirstFrame()
    {
        SettingsScreenFixture f;
        f.request->request(SettingsSection::advanced);
        std::unique_ptr<SettingsScreenController> first(f.services->openScreen());
        // Construction alone leaves the section at general. The request is applied and cleared by
        // takeRequest, which is why a third screen, opened after the second took its request,
        // stays at general.
        QCOMPARE(first->section(), int(SettingsSection::general));
        first->takeRequest();
        QCOMPARE(first->sectionName(), u"advanced"_qs);
        QVERIFY(!f.request->state());

        // A request made while the screen is shown waits for the next visit.
        f.request->request(SettingsSection::files);
        QCOMPARE(first->sectionName(), u"advanced"_qs);
        std::unique_ptr<SettingsScreenController> next(f.services->openScreen());
        next->takeRequest();
        QCOMPARE(next->sectionName(), u"files"_qs);
        std::unique_ptr<SettingsScreenController> plain(f.services->openScreen());
        plain->takeRequest();
        QCOMPARE(plain->sectionName(), u"general"_qs);
    }

    void sidebarKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << 0 << int(Qt::Key_Down) << false << true << 1;
        QTest::newRow("up") << 3 << int(Qt::Key_Up) << false << true << 2;
        QTest::newRow("up at the first") << 0 << int(Qt::Key_Up) << false << true << 0;
        QTest::newRow("down at the last") << 5 << int(Qt::Key_Down) << false << true << 5;
        // A held key counts as handled but does not move, so the selection stays at 1. At either
        // end a fresh press is handled too, and the index stops there instead of wrapping.
        QTest::newRow("held down") << 1 << int(Qt::Key_Down) << true << true << 1;
        QTest::newRow("other key") << 1 << int(Qt::Key_Right) << false << false << 1;
    }
    void sidebarKeys()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, handled);
        QFETCH(int, to);
        SettingsScreenController controller(std::make_shared<SettingsSectionRequest>(), echo);
        controller.selectSection(from);
        QCOMPARE(controller.handleKey(key, repeat), handled);
        QCOMPARE(controller.section(), to);
    }

    void selectingTellsWhetherTheSectionChanged()
    {
        SettingsScreenController controller(std::make_shared<SettingsSectionRequest>(), echo);
        QSignalSpy changes(&controller, &SettingsScreenController::sectionChanged);
        // Three calls that must change nothing: 0 is already selected, 6 is one past the last of
        // the six sections, and -1 is below the first. Together with the accepted 4 they leave
        // exactly one signal.
        QVERIFY(!controller.selectSection(0));
        QVERIFY(!controller.selectSection(6));
        QVERIFY(!controller.selectSection(-1));
        QVERIFY(controller.selectSection(4));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(controller.sections().size(), 6);
    }

    void spacesAloneAreASearch()
    {
        SettingsScreenController controller(std::make_shared<SettingsSectionRequest>(), echo);
        controller.setQuery(u"   "_qs);
        // Searching depends on the raw text being non-empty, while matching ignores the spaces
        // around it. Three spaces therefore open a search with no results instead of listing
        // everything.
        QVERIFY(controller.searching());
        QVERIFY(controller.results().isEmpty());
        controller.setQuery(QString());
        QVERIFY(!controller.searching());
    }

    // Queries a person can type; labels read as their keys here.
    void oddQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::newRow("capitals") << u"SETTINGS.ENABLE"_qs << 1;
        QTest::newRow("spaces around") << u"  https.toggle  "_qs << 1;
        // An entry is also found by its section's label, so this key yields the three entries of
        // the files section.
        QTest::newRow("a section's name") << u"settingsSection.filesStorage"_qs << 3;
        // The labels contain plain i's, for instance in settings.downloadLocation. The dotted
        // capital must not be folded into one of them, hence 0.
        QTest::newRow("dotted capital I") << u"\u0130"_qs << 0;
        QTest::newRow("10,000 characters") << QString(10000, u'a') << 0;
    }
    void oddQueries()
    {
        QFETCH(QString, query);
        QFETCH(int, found);
        SettingsScreenController controller(std::make_shared<SettingsSectionRequest>(), echo);
        controller.setQuery(query);
        QVERIFY(controller.searching());
        QCOMPARE(controller.results().size(), found);
    }

    // A Turkish label is found by its own dotted capital.
    void aDottedCapitalFindsItsOwnLabel()
    {
        SettingsScreenController controller(std::make_shared<SettingsSectionRequest>(), [](const QString& key) {
            return key == u"settings.downloadLocation"_qs ? u"\u0130ndirme konumu"_qs : key;
        });
        controller.setQuery(u"\u0130ndir"_qs);
        QCOMPARE(controller.results().size(), 1);
        QCOMPARE(controller.results().first().section, u"files"_qs);
    }

    void aChosenResultOpensItsSectionAndEndsTheSearch()
    {
        SettingsScreenController controller(std::make_shared<SettingsSectionRequest>(), echo);
        controller.setQuery(u"Bandwidth"_qs);
        QCOMPARE(controller.results().size(), 1);
        QCOMPARE(controller.results().first().section, u"downloads"_qs);
        // The single result has index 0, so 3 is out of range and must leave the section alone.
        // The result list survives this, as choosing 0 afterwards still works.
        controller.chooseResult(3);
        QCOMPARE(controller.section(), int(SettingsSection::general));
        controller.chooseResult(0);
        QCOMPARE(controller.sectionName(), u"downloads"_qs);
        QVERIFY(!controller.searching());
    }

    void savesKeepTheNoticeUntilAfterTheLast()
    {
        SettingsScreenFixture f;
        std::unique_ptr<SettingsSavedIndicator> indicator(f.services->savedIndicator());
        flipNotifications(f);
        QVERIFY(indicator->shown());
        QVERIFY(!indicator->failed());
        f.timers->advance(1s);
        flipNotifications(f);
        f.timers->advance(1s);
        QVERIFY(indicator->shown());
        // This is 1.4 s after the second save and 2.4 s after the first. Had the second save not
        // restarted the delay, the notice would have gone at 1.4 s, before the check at 2 s.
        f.timers->advance(400ms);
        QVERIFY(!indicator->shown());
        QVERIFY(!indicator->failed());
    }

    void theLatestKindWinsWithItsOwnDelay()
    {
        SettingsScreenFixture f;
        std::unique_ptr<SettingsSavedIndicator> indicator(f.services->savedIndicator());
        f.refuseWrites(true);
        flipNotifications(f);
        QVERIFY(indicator->shown() && indicator->failed());
        f.timers->advance(500ms);
        f.refuseWrites(false);
        flipNotifications(f);
        QVERIFY(indicator->shown() && !indicator->failed());
        // The failure came 500 ms before the save, so 1900 ms have passed since it. A failure
        // stays for 4 s; being hidden now proves that the save replaced the failure's timer with
        // its own 1.4 s.
        f.timers->advance(1400ms);
        QVERIFY(!indicator->shown());

        f.refuseWrites(true);
        flipNotifications(f);
        f.timers->advance(3900ms);
        QVERIFY(indicator->shown() && indicator->failed());
        f.timers->advance(100ms);
        // Hidden, it keeps the kind it faded out with.
        QVERIFY(!indicator->shown() && indicator->failed());
    }

    void aGoneIndicatorLeavesNoTimerAndSavesAreNotReplayed()
    {
        SettingsScreenFixture f;
        // This save happens before the indicator exists. The indicator must start hidden, reacting
        // to changes of the markers and not to their current values.
        flipNotifications(f);
        std::unique_ptr<SettingsSavedIndicator> late(f.services->savedIndicator());
        QVERIFY(!late->shown());
        flipNotifications(f);
        // One timer waits to hide the notice. Destroying the indicator has to cancel it, or it
        // would fire for an object that is gone.
        QCOMPARE(f.timers->pendingCount(), size_t(1));
        late.reset();
        QCOMPARE(f.timers->pendingCount(), size_t(0));
    }
};

KORVEL_TEST_CLASS(SettingsScreenControllerTest);

#include "tst_settings_screen_controller.moc"
