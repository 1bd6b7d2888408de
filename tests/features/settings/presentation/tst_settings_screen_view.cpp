#include "settings_screen_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QQuickItem>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
const QByteArray scene = R"(
import QtQuick
import Korvel.Theme
import Korvel.Settings
Item {
    id: root
    required property SettingsScreenServices services
    property bool dark: false
    Binding { target: Theme; property: "dark"; value: root.dark }
    SettingsScreen {
        anchors.fill: parent
        services: root.services
    }
}
)";

// The screen over the fixture in a 1280 × 800 window.
std::unique_ptr<QQuickView> openScreen(SettingsScreenFixture& f)
{
    return makeView(scene, {{u"services"_s, QVariant::fromValue(f.services.get())}}, QSize(1280, 800));
}

void tap(QQuickView& view, QQuickItem* item, QPointF at = {})
{
    QVERIFY(item);
    const QPointF local = at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at;
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
}

QQuickItem* child(QQuickItem* parent, const char* name)
{
    return parent ? findItem(parent, QString::fromLatin1(name)) : nullptr;
}
} // namespace

class SettingsScreenViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;
private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    void aRequestedSectionOpensAfterTheFirstFrame()
    {
        SettingsScreenFixture f;
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"settings_page_downloads"_s));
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
        list->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Down);
        QVERIFY(waitForItem(*view, u"settings_page_browser"_s));
        QTest::keyClick(view.get(), Qt::Key_Up);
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
        QCOMPARE(stepper->property("value").toInt(), 10);
        QVERIFY(!child(stepper, "stepper_plus")->property("active").toBool());
        tap(*view, child(stepper, "stepper_plus"));
        QCOMPARE(f.store().getInt(u"settings_max_concurrent_downloads"_s), qint64(15));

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
        tap(*view, row, QPointF(40, row->height() / 2));
        QTRY_COMPARE(f.store().getBool(u"settings_auto_start_downloads"_s), std::optional(false));
        tap(*view, waitForItem(*view, u"force_remux_setting"_s));
        QTRY_COMPARE(f.store().getBool(u"settings_force_remux"_s), std::optional(true));
    }

    void theBandwidthTileShowsTheStepAndSavesOnRelease()
    {
        SettingsScreenFixture f({{u"settings_global_bandwidth_limit"_s, qint64(150)}});
        f.request->request(SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* slider = waitForItem(*view, u"bandwidth_slider"_s);
        QVERIFY(slider);
        QCOMPARE(slider->property("value").toDouble(), 1.0);
        QQuickItem* value = findItem(view->contentItem(), u"bandwidth_value"_s);
        QVERIFY(value->property("text").toString().contains(u"100"_s));
        QCOMPARE(f.store().getInt(u"settings_global_bandwidth_limit"_s), qint64(150));

        // Pressed at the left end and released: unlimited.
        tap(*view, slider, QPointF(1, slider->height() / 2));
        QTRY_COMPARE(f.store().getInt(u"settings_global_bandwidth_limit"_s), qint64(0));
        QCOMPARE(value->property("text").toString(), AppLocalizations::tr(u"bandwidth.unlimited"_s));
    }

    void aSearchResultOpensItsPage()
    {
        SettingsScreenFixture f;
        auto view = openScreen(f);
        QVERIFY(view);
        QQuickItem* field = waitForItem(*view, u"settings_search_field"_s);
        field->setProperty("text", u"   "_s);
        QVERIFY(waitForItem(*view, u"settings_search_empty"_s));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_search_spaces.png"_s));

        field->setProperty("text", u"clip"_s);
        const QString label = AppLocalizations::tr(u"settings.autoClipboardDetection"_s);
        QQuickItem* result = waitForItem(*view, u"settings_search_result_downloads_"_s + label);
        QVERIFY(result);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_search_clip.png"_s));
        tap(*view, result);
        QVERIFY(waitForItem(*view, u"settings_page_downloads"_s));
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(waitForItem(*view, u"settings_section_list"_s));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("dark");
        for (const char* section : {"general", "downloads"}) {
            QTest::addRow("%s light", section) << QString::fromLatin1(section) << false;
            QTest::addRow("%s dark", section) << QString::fromLatin1(section) << true;
        }
    }
    void screenshots()
    {
        QFETCH(QString, section);
        QFETCH(bool, dark);
        SettingsScreenFixture f;
        f.request->request(section == u"general"_s ? SettingsSection::general : SettingsSection::downloads);
        auto view = openScreen(f);
        QVERIFY(view);
        view->rootObject()->setProperty("dark", dark);
        QVERIFY(waitForItem(*view, u"settings_page_"_s + section));
        QVERIFY(waitForStillWindow(view.get()));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/settings_"_s + section +
                                          (dark ? u"_dark.png"_s : u"_light.png"_s)));
    }
};

KORVEL_TEST_CLASS(SettingsScreenViewTest);

#include "tst_settings_screen_view.moc"
