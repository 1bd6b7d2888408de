/*
 * Drives the real settings screen in a window: each test prepares a fixture, opens the QML scene
 * over its services, clicks or types, and compares the outcome with the fixture's store and fakes.
 * Stored values and the requested section are set before the screen opens, because the first page
 * shown depends on them. Writes are answered later, so their results are mostly awaited with the
 * QTRY macros, while plain comparisons check what must already hold. The fixture is declared
 * before the view in each test, so the view, which uses the fixture's services, is destroyed
 * first.
 */
#include "settings_screen_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include "features/settings/presentation/settings_browser_page.h"
#include "features/settings/presentation/settings_general_page.h"
#include "features/settings/presentation/settings_screen_controller.h"
#include "features/settings/presentation/settings_view_values.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <algorithm>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// The services property is required, so the view has to supply it at creation or the root item is
// not created. The dark property reaches the theme through the Binding, which lets a test switch
// colours on the root item. Mirroring is inherited by the children, so a right-to-left locale
// flips the whole screen.
const QByteArray scene = R"(
import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.Settings
Item {
    id: root
    required property SettingsScreenServices services
    property bool dark: false
    Binding { target: Theme; property: "dark"; value: root.dark }
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    SettingsScreen {
        anchors.fill: parent
        services: root.services
    }
}
)";

// The screen over the fixture in a 1280 × 800 window.
std::unique_ptr<QQuickView> openScreen(SettingsScreenFixture& f)
{
    // The scene receives a plain pointer to the services, which the fixture keeps owning. The
    // fixture must therefore outlive the returned view.
    return makeView(scene, {{u"services"_s, QVariant::fromValue(f.services.get())}}, QSize(1280, 800));
}

// Clicks at a point in the item's own coordinates, or at its centre when none is given: an item of
// 200 × 50 is clicked at (100, 25). The point (0, 0) counts as none given, so the top left corner
// itself cannot be asked for. A null item fails the test here, which lets callers pass the result
// of a lookup straight in.
void tap(QQuickView& view, QQuickItem* item, QPointF at = {})
{
    QVERIFY(item);
    const QPointF local = at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at;
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
}

// A null parent gives null back, so a failed lookup travels on to tap, which reports it.
QQuickItem* child(QQuickItem* parent, const char* name)
{
    return parent ? findItem(parent, QString::fromLatin1(name)) : nullptr;
}

// Whether a shown text under the item reads exactly `text`.
bool showsText(QQuickItem* item, const QString& text)
{
    // The class is matched by name, as the text item's C++ class is not part of Qt's public
    // headers. Visibility here is the effective one: a text inside a hidden parent does not count,
    // even though the search still descends to it.
    if (item->isVisible() && item->inherits("QQuickText") && item->property("text").toString() == text)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](QQuickItem* c) { return showsText(c, text); });
}


// Turns a section's name back into its value by comparing it with the names of the values 0 to 5.
// An unknown name gives general, so a misspelt one opens the first page instead of failing here.
SettingsSection sectionNamed(const QString& name)
{
    for (int at = 0; at < 6; ++at) {
        if (toString(SettingsSection(at)) == name)
            return SettingsSection(at);
    }
    return SettingsSection::general;
}
} // namespace

// The translations are held for the whole run of this class, since the tests compare shown texts
// with translated ones. They are loaded before the first test and released after the last.
class SettingsScreenViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;
private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(shotLocale()); }
    void cleanupTestCase() { m_english.reset(); }

    void aRequestedSectionOpensAfterTheFirstFrame()
    {
        SettingsScreenFixture f;
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"settings_page_downloads"_s));
        // The page appearing is not enough: the request must also be used up, or the next visit
        // would open at downloads again.
        QVERIFY(!f.request->state());
    }

    void sidebarClicksAndArrowsSwitchPages()
    {
        SettingsScreenFixture f;
        auto view = openScreen(f);
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"settings_page_general"_s));
        tap(*view, waitForItem(*view, u"settings_section_player"_s));
        QVERIFY(waitForItem(*view, u"settings_page_player"_s));

        QQuickItem* list = findItem(view->contentItem(), u"settings_section_list"_s);
        // Key events go to the item with active focus, so the list has to take it before the
        // arrows can move the selection.
        list->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Down);
        QVERIFY(waitForItem(*view, u"settings_page_browser"_s));
        QTest::keyClick(view.get(), Qt::Key_Up);
        // Two steps up from browser pass player and end at files, so both presses must have
        // counted.
        QTest::keyClick(view.get(), Qt::Key_Up);
        QVERIFY(waitForItem(*view, u"settings_page_files"_s));
    }

    void theStepperWritesAndStopsAtItsBounds()
    {
        SettingsScreenFixture f({{u"settings_max_concurrent_downloads"_s, qint64(15)}});
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* stepper = waitForItem(*view, u"concurrent_downloads_stepper"_s);
        QVERIFY(stepper);
        // The stored 15 is above the upper bound and shows as 10. Plus is inactive there, and
        // clicking it must not write the clamped value: the store keeps 15.
        QCOMPARE(stepper->property("value").toInt(), 10);
        QVERIFY(!child(stepper, "stepper_plus")->property("active").toBool());
        tap(*view, child(stepper, "stepper_plus"));
        QCOMPARE(f.store().getInt(u"settings_max_concurrent_downloads"_s), qint64(15));

        // Minus counts from the shown value, not the stored one: 10 becomes 9, where 15 would have
        // become 14.
        tap(*view, child(stepper, "stepper_minus"));
        QTRY_COMPARE(f.store().getInt(u"settings_max_concurrent_downloads"_s), qint64(9));
        QTRY_COMPARE(stepper->property("value").toInt(), 9);
        QTRY_VERIFY(waitForItem(*view, u"settings_saved_notice"_s)->opacity() > 0);
    }

    void switchesAndRowsFlipTheStoredValue()
    {
        SettingsScreenFixture f;
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* row = waitForItem(*view, u"auto_start_setting"_s);
        // The click lands 40 pixels from the left edge, on the title's side of the row, to show
        // that the row itself flips the value. Nothing was stored before, and the first flip
        // writes false, so this setting starts on. The remux setting below starts off and becomes
        // true.
        tap(*view, row, QPointF(40, row->height() / 2));
        QTRY_COMPARE(f.store().getBool(u"settings_auto_start_downloads"_s), std::optional(false));
        tap(*view, waitForItem(*view, u"force_remux_setting"_s));
        QTRY_COMPARE(f.store().getBool(u"settings_force_remux"_s), std::optional(true));
    }

    // Denied: the note sits under the notifications row; the desktop's
    // settings open and the permission is read again 1 s later.
    void thePermissionNoteGoesOnceAllowed()
    {
        SettingsScreenFixture f;
        // Set before the screen opens, because the page reads the permission once on its own. That
        // first read is the one check counted right after the click.
        f.permission = NotificationPermissionStatus::denied;
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* note = waitForItem(*view, u"notification_permission_note"_s);
        QTRY_VERIFY(note->isVisible());
        QVERIFY(waitForStillWindow(view.get()));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_general_permission_note.png"_s));
        // Changing the permission by itself leaves the note in place; it goes when the permission
        // is read again. At 999 ms the count is still 1, and the last millisecond makes it 2.
        f.permission = NotificationPermissionStatus::granted;
        tap(*view, findItem(view->contentItem(), u"notification_settings_open"_s));
        QTRY_COMPARE(f.settingsOpened, 1);
        QCOMPARE(f.permissionChecks, 1);
        f.timers->advance(std::chrono::milliseconds(999));
        QCOMPARE(f.permissionChecks, 1);
        f.timers->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(!note->isVisible());
        QCOMPARE(f.permissionChecks, 2);
    }

    void launchAtLoginAndSharingSwitches()
    {
        SettingsScreenFixture f;
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* row = waitForItem(*view, u"system_auto_launch_setting"_s);
        QVERIFY(showsText(row, AppLocalizations::tr(u"floatingCapture.startAtLogin"_s, {}, {{u"appName"_s, AppLocalizations::appName()}})));
        // The busy mark has to be gone before the click, so that the row is idle when the change
        // is asked for.
        QTRY_VERIFY(!findItem(row, u"auto_launch_busy"_s)->isVisible());
        tap(*view, row, QPointF(40, row->height() / 2));
        QTRY_VERIFY(f.autoLaunch->registered);

        // With the system refusing, the click must leave the registration as it was and raise one
        // notice. The notice's second argument is the text shown to the person.
        f.autoLaunch->refuses = true;
        // The named page item is a holder: its item property is the loaded section, and that
        // section's page property is the C++ object that sends the notice.
        QQuickItem* section = waitForItem(*view, u"settings_page_general"_s)->property("item").value<QQuickItem*>();
        auto* page = section->property("page").value<SettingsGeneralPage*>();
        QVERIFY(page);
        QSignalSpy notices(page, &SettingsGeneralPage::notice);
        tap(*view, row, QPointF(40, row->height() / 2));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(1).toString(), AppLocalizations::tr(u"floatingCapture.startupChangeFailed"_s));
        QVERIFY(f.autoLaunch->registered);

        QQuickItem* crash = waitForItem(*view, u"sharing_crash_reports"_s);
        tap(*view, crash, QPointF(40, crash->height() / 2));
        // Turning off crash reports must leave usage sharing on, as the two are separate choices.
        QTRY_VERIFY(!f.pages.sharing->state().crashReports);
        QVERIFY(f.pages.sharing->state().usage);
    }

    // The switch and a click elsewhere on its row take one path: each flips
    // what is stored, whichever was used last.
    void generalSwitchesAndRowsFlipTheStoredValue_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("notifications") << u"notifications_setting"_s << u"settings_notifications_enabled"_s;
        QTest::newRow("close to tray") << u"close_to_tray_setting"_s << u"minimize_to_tray"_s;
        // Launch at login has no key in the store. The empty key makes the test read the fake
        // registration instead, and wait for the busy mark before the first click and after each
        // one.
        QTest::newRow("launch at login") << u"system_auto_launch_setting"_s << QString();
    }
    void generalSwitchesAndRowsFlipTheStoredValue() {
        QFETCH(QString, row);
        QFETCH(QString, key);
        SettingsScreenFixture f;
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* item = waitForItem(*view, row);
        QVERIFY(item);
        if (key.isEmpty())
            QTRY_VERIFY(!findItem(item, u"auto_launch_busy"_s)->isVisible());
        const auto stored = [&] {
            // An unset key reads as true, the value both stored settings start with. The first
            // click is therefore expected to store false.
            return key.isEmpty() ? f.autoLaunch->registered : f.store().getBool(key).value_or(true);
        };
        const QPointF onSwitch(item->width() - 40, item->height() / 2);
        const QPointF onTitle(40, item->height() / 2);
        bool expected = stored();
        // The order covers going from the switch to the title and back, and two clicks on the
        // switch in a row. Starting from true, the expected values are false, true, false, true,
        // false. A switch that kept its own state apart from the store would go wrong after a
        // click on the title.
        for (const QPointF& at : {onSwitch, onTitle, onSwitch, onSwitch, onTitle}) {
            expected = !expected;
            tap(*view, item, at);
            // Each change is awaited before the next click, so that every click starts from the
            // value just stored.
            QTRY_COMPARE(stored(), expected);
            if (key.isEmpty())
                QTRY_VERIFY(!findItem(item, u"auto_launch_busy"_s)->isVisible());
        }
    }

    // Written straight to the store with no saved notice; the downloads read
    // the key again afterwards.
    void qualityFallbackWritesDirectly()
    {
        SettingsScreenFixture f;
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* row = waitForItem(*view, u"quality_fallback_setting"_s);
        QVERIFY(f.pages.qualityFallback->on());
        tap(*view, row, QPointF(40, row->height() / 2));
        QTRY_COMPARE(f.store().getBool(u"quality_fallback_enabled"_s), std::optional(false));
        // The count of reads shows that the write is finished. Checking the notice only after this
        // point makes its absence mean something.
        QTRY_COMPARE(f.qualityFallbackReads, 1);
        QVERIFY(!f.pages.qualityFallback->on());
        QCOMPARE(waitForItem(*view, u"settings_saved_notice"_s)->opacity(), 0.0);
    }

    // Only a brand with library folders shows the switch; the switch passes
    // its new value and a tap on the row flips it, at once.
    void playlistSuggestionsShowOnlyWithLibraryFolders()
    {
        {
            SettingsScreenFixture f;
            f.request->request(SettingsSection::downloads);
            auto view = openScreen(f);
            QVERIFY(view);
            // Waiting for a neighbouring row makes sure the downloads page is loaded. The lookup
            // after it expects the switch to exist but be hidden.
            waitForItem(*view, u"quality_fallback_setting"_s);
            QVERIFY(!findItem(view->contentItem(), u"playlist_organization_suggestions_setting"_s)->isVisible());
        }
        SettingsScreenFixture f({}, true);
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* row = waitForItem(*view, u"playlist_organization_suggestions_setting"_s);
        QTRY_VERIFY(row->isVisible());
        tap(*view, row, QPointF(40, row->height() / 2));
        // The page's own state changes at once, without waiting for the store. Only the stored
        // value is awaited.
        QVERIFY(!f.pages.playlistSuggestions->on());
        QTRY_COMPARE(f.store().getBool(u"dunvale_playlist_organization_suggestions_v1"_s), std::optional(false));
        // This click is 30 pixels from the right edge, on the switch itself, and must turn the
        // setting back on.
        tap(*view, row, QPointF(row->width() - 30, row->height() / 2));
        QTRY_VERIFY(f.pages.playlistSuggestions->on());
        QTRY_COMPARE(f.store().getBool(u"dunvale_playlist_organization_suggestions_v1"_s), std::optional(true));
    }

    // Stored values out of range or of another type show within the
    // controls' bounds and stay stored as they are until changed.
    void oddStoredValuesShowClamped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("concurrency");
        QTest::addColumn<double>("slider");
        const QString count = u"settings_max_concurrent_downloads"_s;
        const QString limit = u"settings_global_bandwidth_limit"_s;
        QTest::newRow("concurrency 0") << count << QVariant(qint64(0)) << 1 << 0.0;
        QTest::newRow("concurrency 15") << count << QVariant(qint64(15)) << 10 << 0.0;
        // A text where a number belongs is not clamped but ignored, so the control shows 3, the
        // same count as in the rows that store no concurrency.
        QTest::newRow("concurrency abc") << count << QVariant(u"abc"_s) << 3 << 0.0;
        // One step of the slider stands for 100, so 20,000 would be step 200 and stops at the
        // slider's end, 100. A negative limit stops at 0.
        QTest::newRow("bandwidth 20,000") << limit << QVariant(qint64(20000)) << 3 << 100.0;
        QTest::newRow("bandwidth -5") << limit << QVariant(qint64(-5)) << 3 << 0.0;
    }
    void oddStoredValuesShowClamped()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, concurrency);
        QFETCH(double, slider);
        // The store keeps the type of a value, so the text row must be stored as text. Converting
        // it to a number would give 0 and test another case.
        const PreferenceValue value = stored.typeId() == QMetaType::QString ? PreferenceValue(stored.toString())
                                                                            : PreferenceValue(stored.toLongLong());
        SettingsScreenFixture f({{key, value}});
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QCOMPARE(waitForItem(*view, u"concurrent_downloads_stepper"_s)->property("value").toInt(), concurrency);
        QCOMPARE(waitForItem(*view, u"bandwidth_slider"_s)->property("value").toDouble(), slider);
        // Showing a clamped value must not write it back: the store still holds the odd value,
        // type included.
        QVERIFY(f.store().get(key) == OptionalPreference(value));
    }

    void theBandwidthTileShowsTheStepAndSavesOnRelease()
    {
        SettingsScreenFixture f({{u"settings_global_bandwidth_limit"_s, qint64(150)}});
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* slider = waitForItem(*view, u"bandwidth_slider"_s);
        QVERIFY(slider);
        // A stored 150 falls between two steps and shows as step 1, which reads as 100. Opening
        // the page leaves the 150 stored.
        QCOMPARE(slider->property("value").toDouble(), 1.0);
        QQuickItem* value = findItem(view->contentItem(), u"bandwidth_value"_s);
        QVERIFY(value->property("text").toString().contains(u"100"_s));
        QCOMPARE(f.store().getInt(u"settings_global_bandwidth_limit"_s), qint64(150));

        // While pressed, the thumb carries the value the release would save.
        QVERIFY(waitForStillWindow(view.get()));
        // One pixel from the left edge is the lowest step, 0, which reads as unlimited. The window
        // is let settle first, so the mapped point is still right when the press arrives.
        const QPoint end = slider->mapToScene(QPointF(1, slider->height() / 2)).toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, {}, end);
        QQuickItem* label = findItem(slider, u"slider_thumb_label"_s);
        QVERIFY(label);
        QTRY_VERIFY(label->isVisible());
        // The label's first child is expected to be its text, so putting another item before it in
        // the QML would break this check.
        QCOMPARE(label->childItems().first()->property("text").toString(),
                 AppLocalizations::tr(u"bandwidth.unlimited"_s));
        QVERIFY(waitForStillWindow(view.get()));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_bandwidth_dragging.png"_s));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, end);
        QVERIFY(!label->isVisible());

        // Pressed at the left end and released: unlimited.
        tap(*view, slider, QPointF(1, slider->height() / 2));
        // Unlimited is stored as 0, and the tile shows the word instead of a number.
        QTRY_COMPARE(f.store().getInt(u"settings_global_bandwidth_limit"_s), qint64(0));
        QCOMPARE(value->property("text").toString(), AppLocalizations::tr(u"bandwidth.unlimited"_s));
    }

    void aSearchResultOpensItsPage()
    {
        SettingsScreenFixture f;
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* field = waitForItem(*view, u"settings_search_field"_s);
        // Spaces alone already count as a search, so the empty result view takes the place of the
        // list of sections.
        field->setProperty("text", u"   "_s);
        QVERIFY(waitForItem(*view, u"settings_search_empty"_s));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_search_spaces.png"_s));

        field->setProperty("text", u"clip"_s);
        const QString label = AppLocalizations::tr(u"settings.autoClipboardDetection"_s);
        // A result's object name is made of its section and its translated label, so the name
        // follows the locale the run uses.
        QQuickItem* result = waitForItem(*view, u"settings_search_result_downloads_"_s + label);
        QVERIFY(result);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_search_clip.png"_s));
        tap(*view, result);
        QVERIFY(waitForItem(*view, u"settings_page_downloads"_s));
        // Choosing a result also empties the field, which ends the search and brings the list of
        // sections back.
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(waitForItem(*view, u"settings_section_list"_s));
    }

    // Every entry of the index names a setting its page shows: a query for
    // a section's name finds all of that section's entries.
    void theIndexOffersOnlyWhatPagesShow()
    {
        SettingsScreenFixture f;
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* field = waitForItem(*view, u"settings_search_field"_s);
        auto* controller =
            waitForItem(*view, u"settings_screen"_s)->property("controller").value<SettingsScreenController*>();
        QVERIFY(controller);
        int entries = 0;
        for (const SettingsSectionEntry& each : controller->sections()) {
            const QString sectionLabel = AppLocalizations::tr(each.labelKey);
            field->setProperty("text", sectionLabel);
            // The hits are copied into a local list, so the loop is unaffected by what selecting a
            // section does to the controller.
            const QList<SettingsSearchHit> results = controller->results();
            for (const SettingsSearchHit& found : results) {
                // A section's name may also match entries of other sections. Those are skipped
                // here and looked at when their own section has its turn.
                if (found.sectionLabel != sectionLabel)
                    continue;
                ++entries;
                controller->selectSection(int(sectionNamed(found.section)));
                QQuickItem* page = waitForItem(*view, u"settings_page_"_s + found.section);
                QVERIFY(page);
                QVERIFY2(showsText(page, found.label),
                         qPrintable(found.label));
            }
        }
        // Without this count the test would pass with an index that finds nothing, as the inner
        // checks would never run.
        QVERIFY(entries > 0);
    }

    void filesRowsChooseAFolderAndFlipSubfolders()
    {
        SettingsScreenFixture f;
        QTemporaryDir chosen;
        // The fake picker answers with this folder both times it is opened, first for downloads
        // and later for the studio output.
        f.picked = chosen.path();
        f.request->request(SettingsSection::files);
        auto view = openScreen(f);
        QVERIFY(view);
        tap(*view, waitForItem(*view, u"download_location_setting"_s));
        QTRY_COMPARE(f.store().getString(u"settings_download_path"_s), std::optional(chosen.path()));
        QTRY_VERIFY(showsText(view->contentItem(), chosen.path()));

        QQuickItem* subfolders = waitForItem(*view, u"subfolders_setting"_s);
        // With subfolders on, the row shows an example path below the chosen folder. Once they are
        // off, it falls back to the general description.
        QVERIFY(showsText(subfolders, chosen.path() + u"/Korvel App Downloader/YouTube Videos"_s));
        tap(*view, subfolders, QPointF(40, subfolders->height() / 2));
        QTRY_COMPARE(f.store().getBool(u"settings_use_platform_subfolders"_s), std::optional(false));
        QVERIFY(showsText(subfolders, AppLocalizations::tr(u"settingsFiles.subfoldersDesc"_s)));

        QQuickItem* studio = waitForItem(*view, u"studio_output_setting"_s);
        QVERIFY(showsText(studio, AppLocalizations::tr(u"settingsFiles.studioOutputDesc"_s)));
        // The picker has already been opened for the download location, so the check counts from
        // here instead of from zero.
        const int opened = f.pickerOpened;
        tap(*view, studio, QPointF(40, studio->height() / 2));
        QTRY_COMPARE(f.pickerOpened, opened + 1);
        QTRY_VERIFY2(f.store().getString(u"studio.output_dir"_s) == std::optional(chosen.path()),
                     qPrintable(f.store().getString(u"studio.output_dir"_s).value_or(u"(none)"_s) + u" / "_s +
                                f.studio->dir()));
    }

    // Both switches start on; hardware decoding moves only once stored.
    void playerSwitchesWriteTheirKeys()
    {
        SettingsScreenFixture f;
        f.request->request(SettingsSection::player);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* decode = waitForItem(*view, u"hardware_decode_setting"_s);
        QQuickItem* audio = waitForItem(*view, u"background_audio_setting"_s);
        QVERIFY(f.pages.hardwareDecode->state());
        QVERIFY(f.notifier->state().backgroundAudioEnabled);

        f.refuseWrites(true);
        // A refused write still counts as an attempt. Waiting for that count to rise ensures the
        // write was tried before the switch is checked; otherwise the check could pass simply by
        // coming too early.
        const int saves = f.data.memory.backend->saves();
        tap(*view, decode, QPointF(40, decode->height() / 2));
        QTRY_VERIFY(f.data.memory.backend->saves() > saves);
        QVERIFY(f.pages.hardwareDecode->state());
        f.refuseWrites(false);
        tap(*view, decode, QPointF(40, decode->height() / 2));
        QTRY_COMPARE(f.store().getBool(u"player.enableHardwareDecode"_s), std::optional(false));
        QVERIFY(!f.pages.hardwareDecode->state());
        // A second click must lead back to true, which shows that the switch follows the stored
        // value and does not just write false.
        tap(*view, decode, QPointF(40, decode->height() / 2));
        QTRY_COMPARE(f.store().getBool(u"player.enableHardwareDecode"_s), std::optional(true));

        tap(*view, audio, QPointF(40, audio->height() / 2));
        QTRY_COMPARE(f.store().getBool(u"settings_background_audio_enabled"_s), std::optional(false));
    }

    void browserRowsFlipAndChooseTheEngine()
    {
        // The stored engine is not one the dropdown offers, so Google is shown in its place.
        // Choosing Bing then replaces the unknown value.
        SettingsScreenFixture f({{u"browser_search_engine"_s, PreferenceValue(u"altavista"_s)}});
        f.request->request(SettingsSection::browser);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* dropdown = waitForItem(*view, u"search_engine_dropdown"_s);
        QCOMPARE(dropdown->property("currentLabel").toString(), u"Google"_s);
        tap(*view, dropdown);
        QQuickItem* bing = waitForItem(*view, u"search_engine_dropdown_bing"_s);
        QVERIFY(bing);
        tap(*view, bing);
        QTRY_COMPARE(f.store().getString(u"browser_search_engine"_s), std::optional(u"bing"_s));
        QCOMPARE(dropdown->property("currentLabel").toString(), u"Bing"_s);

        // All four rows are clicked before the results are awaited, so the writes may overlap.
        // Each must still reach its own key and turn its setting from on to off.
        for (const char* name : {"ad_block_setting", "popup_block_setting", "media_sniffing_setting",
                                 "https_enforcement_setting"}) {
            QQuickItem* row = waitForItem(*view, QString::fromLatin1(name));
            tap(*view, row, QPointF(40, row->height() / 2));
        }
        for (const char* key : {"browser_ad_block_enabled", "browser_popup_block_enabled",
                                "browser_media_sniffing_enabled", "browser_https_enforcement_enabled"})
            QTRY_COMPARE(f.store().getBool(QString::fromLatin1(key)), std::optional(false));
    }

    // Nothing is deleted until the person confirms; each clear says how it went.
    void browserDataIsClearedOnlyOnceConfirmed()
    {
        const QString pages = uR"([{"url":"https://a.example/"}])"_s;
        SettingsScreenFixture f({{u"browser_history_data"_s, PreferenceValue(pages)},
                                 {u"browser_bookmarks_data"_s, PreferenceValue(pages)}});
        f.request->request(SettingsSection::browser);
        auto view = openScreen(f);
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"clear_history_setting"_s));
        auto* page = view->rootObject()->findChild<SettingsBrowserPage*>();
        QVERIFY(page);
        QSignalSpy notices(page, &SettingsBrowserPage::notice);

        // Dismissed: nothing goes.
        tap(*view, waitForItem(*view, u"clear_history_setting_button"_s));
        QObject* dialog = openedDialog(*view, u"browser_clear_dialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->property("message").toString(), u"Clear all browsing history?"_s);
        QMetaObject::invokeMethod(dialog, "close");
        // Once the dialog is hidden, pending events are handled too, so a deletion that had merely
        // been queued would show up in the checks below.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCoreApplication::processEvents();
        QCOMPARE(f.store().getString(u"browser_history_data"_s), std::optional(pages));
        QCOMPARE(notices.size(), 0);

        // Confirmed: the history goes and the bookmarks stay.
        tap(*view, waitForItem(*view, u"clear_history_setting_button"_s));
        QVERIFY(openedDialog(*view, u"browser_clear_dialog"_s));
        click(findAnywhere(*view, u"confirm-dialog-confirm"_s));
        QTRY_COMPARE(notices.size(), 1);
        // The first argument tells whether the clear failed, the second is the text shown. A
        // cleared history is stored as an empty list; its key is not removed.
        QCOMPARE(notices.at(0).at(0).toBool(), false);
        QCOMPARE(notices.at(0).at(1).toString(), u"History cleared"_s);
        QCOMPARE(f.store().getString(u"browser_history_data"_s), std::optional(u"[]"_s));
        QCOMPARE(f.store().getString(u"browser_bookmarks_data"_s), std::optional(pages));

        // A refused write keeps the bookmarks and says so.
        f.refuseWrites(true);
        tap(*view, waitForItem(*view, u"clear_bookmarks_setting_button"_s));
        QCOMPARE(openedDialog(*view, u"browser_clear_dialog"_s)->property("message").toString(),
                 u"Delete all bookmarks?"_s);
        click(findAnywhere(*view, u"confirm-dialog-confirm"_s));
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices.at(1).at(0).toBool(), true);
        QCOMPARE(f.store().getString(u"browser_bookmarks_data"_s), std::optional(pages));
    }

    // A change of section fades the old page out while the new one fades
    // in; only the new one answers to its section's key.
    void aSectionChangeCrossFadesThePages()
    {
        SettingsScreenFixture f;
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* general = waitForItem(*view, u"settings_page_general"_s);
        QVERIFY(general);
        tap(*view, waitForItem(*view, u"settings_section_player"_s));
        QQuickItem* player = waitForItem(*view, u"settings_page_player"_s);
        QVERIFY(player);
        QVERIFY(player != general);
        // The old page gives up its section's name as soon as it starts to leave, so a lookup by
        // that name cannot find the fading page if the person goes back to it.
        QCOMPARE(general->objectName(), u"settings_page_leaving"_s);
        // These three checks must run while the fade is going on, so none of them waits. The old
        // page still has its content and is partly visible, and the new one is not yet opaque.
        QVERIFY(general->property("item").value<QQuickItem*>());
        QVERIFY(general->opacity() > 0);
        QVERIFY(player->opacity() < 1);
        QTRY_COMPARE(player->opacity(), 1.0);
        // After the fade the old page's content is unloaded, so a page that is no longer shown
        // does not stay alive behind the new one.
        QTRY_VERIFY(!general->property("item").value<QQuickItem*>());
    }

    // The buttons that destroy data wear the danger colour, muted when disabled.
    void destructiveButtonsWearTheDangerColour()
    {
        SettingsScreenFixture f;
        f.request->request(SettingsSection::advanced);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* reset = waitForItem(*view, u"settings_reset_button"_s);
        QQuickItem* clearCache = waitForItem(*view, u"extraction_cache_clear"_s);
        QVERIFY(reset && clearCache);
        // The reset button is enabled and serves as the reference for the danger colour, so no
        // colour value has to be repeated here.
        const QColor danger = reset->property("foreground").value<QColor>();
        QCOMPARE(reset->property("variant").toString(), u"text"_s);
        QCOMPARE(clearCache->property("variant").toString(), u"outlined"_s);
        // The empty cache disables its clear: muted text, plain border.
        QVERIFY(!clearCache->isEnabled());
        QVERIFY(clearCache->property("foreground").value<QColor>() != danger);
        // Enabled by hand, as the cache in the fixture is empty. The border then takes the danger
        // colour at 0.64 of its opacity: a fully opaque red gives an alpha of 0.64, and the
        // tolerance of 0.01 absorbs rounding.
        clearCache->setEnabled(true);
        QCOMPARE(clearCache->property("foreground").value<QColor>(), danger);
        QVERIFY(qAbs(clearCache->property("borderColor").value<QColor>().alphaF() - danger.alphaF() * 0.64) < 0.01);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("dark");
        // Six sections in two themes make twelve pictures. These names must match those of the
        // section values, as an unknown one would photograph the general page under a wrong name
        // or wait for a page that never comes.
        for (const char* section : {"general", "downloads", "files", "player", "browser", "advanced"}) {
            QTest::addRow("%s light", section) << QString::fromLatin1(section) << false;
            QTest::addRow("%s dark", section) << QString::fromLatin1(section) << true;
        }
    }
    // Run again with QT_SCALE_FACTOR=1.5, or KORVEL_SHOT_LOCALE=ar, for the other sets.
    void screenshots()
    {
        QFETCH(QString, section);
        QFETCH(bool, dark);
        SettingsScreenFixture f;
        f.request->request(sectionNamed(section));
        auto view = openScreen(f);
        QVERIFY(view);
        // The theme is set after the screen has opened, so the picture waits for the page and then
        // for a still window, once the change of colours has settled.
        view->rootObject()->setProperty("dark", dark);
        QVERIFY(waitForItem(*view, u"settings_page_"_s + section));
        QVERIFY(waitForStillWindow(view.get()));
        const qreal scale = view->devicePixelRatio();
        // Scale and language enter the name only when they differ from 1 and en_US, so the sets
        // don't overwrite each other. Files in dark at scale 1.5 in Arabic gives
        // settings_files_x1.5_ar_dark.png, the plain light one settings_files_light.png.
        const QString scaled = scale == 1.0 ? QString() : u"_x"_s + QString::number(scale);
        const QString language = shotLocale() == u"en_US"_s ? QString() : u"_"_s + shotLocale();
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_"_s + section + scaled + language +
                                          (dark ? u"_dark.png"_s : u"_light.png"_s)));
    }
};

KORVEL_TEST_CLASS(SettingsScreenViewTest);

#include "tst_settings_screen_view.moc"
