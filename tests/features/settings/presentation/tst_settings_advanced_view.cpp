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
const QByteArray advancedScene = R"(
import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.Settings
Item {
    id: root
    required property SettingsScreenServices services
    property bool dark: false
    property bool about: false
    Binding { target: Theme; property: "dark"; value: root.dark }
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Loader {
        anchors.fill: parent
        sourceComponent: root.about ? aboutScreen : settingsScreen
    }
    Component {
        id: settingsScreen
        SettingsScreen { services: root.services }
    }
    Component {
        id: aboutScreen
        AboutScreen { services: root.services }
    }
}
)";

std::unique_ptr<QQuickView> openAdvanced(SettingsScreenFixture& f, QSize size = QSize(1280, 800), bool about = false)
{
    if (!about)
        f.request->request(SettingsSection::advanced);
    auto view = makeView(advancedScene, {{u"services"_s, QVariant::fromValue(f.services.get())}, {u"about"_s, about}},
                         size);
    return view;
}

QObject* openDialog(QQuickView& view, const QString& name)
{
    QObject* dialog = findAnywhere(view, name);
    if (dialog)
        QMetaObject::invokeMethod(dialog, "open");
    if (!dialog || !QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }))
        return nullptr;
    return dialog;
}


QString shot(const QString& name, bool dark)
{
    return screenshotFolder() + u"/settings_"_s + name + (dark ? u"_dark.png"_s : u"_light.png"_s);
}
} // namespace

class SettingsAdvancedViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;
private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(shotLocale()); }
    void cleanupTestCase() { m_english.reset(); }

    // The quiet-hour rows come and go with their switch; the stored values stay.
    void quietHourRowsFollowTheSwitch()
    {
        SettingsScreenFixture f;
        auto view = openAdvanced(f);
        QVERIFY(view);
        QQuickItem* row = waitForItem(*view, u"quiet_hours_setting"_s);
        QVERIFY(row);
        QVERIFY(!findItem(view->contentItem(), u"quiet_hours_start"_s)->isVisible());
        QMetaObject::invokeMethod(row, "tapped");
        QTRY_VERIFY(f.notifier->state().quietHoursEnabled);
        QVERIFY(waitForItem(*view, u"quiet_hours_start"_s));
        QMetaObject::invokeMethod(row, "tapped");
        QTRY_VERIFY(!findItem(view->contentItem(), u"quiet_hours_start"_s)->isVisible());
        QCOMPARE(f.notifier->state().quietHoursStart, 1320);
    }

    // The bandwidth dialog refuses what the limit cannot be and writes what it can.
    void theBandwidthDialogSavesAcceptedLimits()
    {
        SettingsScreenFixture f;
        auto view = openAdvanced(f);
        QVERIFY(view && waitForItem(*view, u"quiet_hours_setting"_s));
        QObject* dialog = openDialog(*view, u"quiet_hours_bandwidth_dialog"_s);
        QVERIFY(dialog);
        QQuickItem* field = waitForItem(*view, u"quiet_hours_bandwidth_field"_s);
        QCOMPARE(field->property("text").toString(), u"1024"_s);
        field->setProperty("text", u"63"_s);
        QMetaObject::invokeMethod(dialog, "save");
        QVERIFY(dialog->property("opened").toBool());
        QCOMPARE(field->property("errorText").toString(), AppLocalizations::tr(u"settingsNetwork.limitHelper"_s));
        field->setProperty("text", u" 512 "_s);
        QMetaObject::invokeMethod(dialog, "save");
        QTRY_COMPARE(f.notifier->state().quietHoursBandwidthKbps, 512);
    }

    // The time dialog gives the typed time to the row it was opened for.
    void theTimeDialogWritesItsRow()
    {
        SettingsScreenFixture f;
        auto view = openAdvanced(f);
        QVERIFY(view && waitForItem(*view, u"quiet_hours_setting"_s));
        QQuickItem* network = findItem(view->contentItem(), u"settings_network_section"_s);
        QVERIFY(network);
        QMetaObject::invokeMethod(network, "pickTime", Q_ARG(QString, u"settings_quiet_hours_end_minutes"_s),
                                  Q_ARG(int, 420));
        QObject* dialog = findAnywhere(*view, u"time_of_day_dialog"_s);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* hour = waitForItem(*view, u"time_of_day_hour"_s);
        QQuickItem* minute = waitForItem(*view, u"time_of_day_minute"_s);
        hour->setProperty("text", u"24"_s);
        QMetaObject::invokeMethod(dialog, "save");
        QVERIFY(waitForItem(*view, u"time_of_day_error"_s));
        QVERIFY(waitForStillWindow(view.get()));
        QVERIFY(saveWindowShot(*view, shot(u"quiet_hours_time_error"_s, false)));
        hour->setProperty("text", u"6"_s);
        minute->setProperty("text", u"45"_s);
        // Six in the morning on either clock.
        dialog->setProperty("pm", false);
        QMetaObject::invokeMethod(dialog, "save");
        QTRY_COMPARE(f.notifier->state().quietHoursEnd, 6 * 60 + 45);
    }

    void theProxyDialogRefusesABadUrl()
    {
        SettingsScreenFixture f;
        auto view = openAdvanced(f);
        QVERIFY(view && waitForItem(*view, u"proxy_setting"_s));
        QObject* dialog = openDialog(*view, u"single_proxy_dialog"_s);
        QVERIFY(dialog);
        QVERIFY(!findItem(view->contentItem(), u"single_proxy_clear"_s)->isVisible());
        QQuickItem* field = waitForItem(*view, u"single_proxy_url_field"_s);
        field->setProperty("text", u"http://proxy.local"_s);
        QMetaObject::invokeMethod(dialog, "save");
        QCOMPARE(field->property("errorText").toString(), AppLocalizations::tr(u"home.urlInvalid"_s));
        QVERIFY(waitForStillWindow(view.get()));
        QVERIFY(saveWindowShot(*view, shot(u"proxy_url_invalid"_s, false)));
        field->setProperty("text", u"http://proxy.local:8080 "_s);
        QMetaObject::invokeMethod(dialog, "save");
        QTRY_COMPARE(f.notifier->state().proxyUrl, std::optional(u"http://proxy.local:8080"_s));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        for (const char* name : {"advanced", "about", "rotation", "country", "reset", "bandwidth"}) {
            QTest::addRow("%s light", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s dark", name) << QString::fromLatin1(name) << true;
        }
    }
    // Run again with QT_SCALE_FACTOR=1.5, or KORVEL_SHOT_LOCALE=ar, for the other sets.
    void screenshots()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QStringList proxies{u"socks5://ann:s3cret@10.0.0.2:1080"_s, u"http://bob:pw@10.0.0.3:3128"_s};
        for (int port = 1; port <= 4; ++port)
            proxies << u"http://10.0.0.9:%1"_s.arg(port);
        SettingsScreenFixture f({{u"settings_quiet_hours_enabled"_s, true},
                                 {u"settings_geo_bypass"_s, true},
                                 {u"settings_proxy_url"_s, u"http://ann@10.0.0.2:8080"_s},
                                 {u"settings_proxy_list"_s, proxies.join(u'\n')}});
        const bool about = name == u"about"_s;
        auto view = openAdvanced(f, name == u"advanced"_s ? QSize(1280, 2600) : QSize(1280, 800), about);
        QVERIFY(view);
        view->rootObject()->setProperty("dark", dark);
        QVERIFY(waitForItem(*view, about ? u"settings_about_section"_s : u"proxy_setting"_s));
        const QHash<QString, QString> dialogs{{u"rotation"_s, u"proxy_rotation_dialog"_s},
                                              {u"country"_s, u"geo_bypass_country_dialog"_s},
                                              {u"reset"_s, u"settings_reset_dialog"_s},
                                              {u"bandwidth"_s, u"quiet_hours_bandwidth_dialog"_s}};
        if (dialogs.contains(name))
            QVERIFY(openDialog(*view, dialogs.value(name)));
        if (name == u"rotation"_s)
            QTRY_COMPARE(findAnywhere(*view, u"proxy_rotation_dialog"_s)->property("entries").toList().size(), 6);
        QVERIFY(waitForStillWindow(view.get()));
        const qreal scale = view->devicePixelRatio();
        const QString scaled = scale == 1.0 ? QString() : u"_x"_s + QString::number(scale);
        const QString language = shotLocale() == u"en_US"_s ? QString() : u"_"_s + shotLocale();
        QVERIFY(saveWindowShot(*view, shot(name + scaled + language, dark)));
    }
};

KORVEL_TEST_CLASS(SettingsAdvancedViewTest);

#include "tst_settings_advanced_view.moc"
