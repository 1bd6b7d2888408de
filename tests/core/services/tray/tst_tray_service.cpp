/*
 * Checks the tray's menu, tooltip and clicks, and what closing the window does, without a real
 * desktop tray. FakeTray keeps what TrayService sets on it, and the tests emit its signals as a
 * desktop would. The Tray fixture hands the fake over to the service and keeps a plain pointer to
 * look inside. Callbacks may run later than the signal, so tests wait for their effect or process
 * events first.
 */
#include "core/services/tray/tray_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// Lets the enum be stored in a QVariant, which the test table's column and QFETCH need. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(WindowCloseAction)

namespace {

struct FakeTray final : TrayIcon {
    // Available from the start but not visible until show(), which lets a test tell the state
    // before initialize() from the one after.
    bool available = true, visible = false;
    QString tooltip;
    QList<TrayMenuItem> menu;
    bool isAvailable() const override { return available; }
    bool isVisible() const override { return visible; }
    void setIcon(const QString&) override {}
    void setToolTip(const QString& text) override { tooltip = text; }
    void setMenu(const QList<TrayMenuItem>& items) override { menu = items; }
    void show() override { visible = true; }
};

// The service's functions hold this object's address, so a Tray must not be moved once it is
// built.
struct Tray {
    // Owned by the service; valid as long as that lives.
    FakeTray* icon = nullptr;
    // Read at every translation and put in front of the key, so a label shows which language was
    // set when it was made.
    QString language = QStringLiteral("en");
    QStringList ran;
    std::unique_ptr<TrayService> service;
    Tray()
    {
        auto fake = std::make_unique<FakeTray>();
        // Taken before the move below. Moving the unique_ptr leaves the fake itself where it is,
        // so the pointer stays good.
        icon = fake.get();
        service = std::make_unique<TrayService>(
            std::move(fake), QStringLiteral("icon.png"), QStringLiteral("Korvel"),
            [this](const QString& key) { return language + QLatin1Char(':') + key; },
            [](const QString& key, qint64 count) { return key + QLatin1Char('#') + QString::number(count); },
            [this]() -> QCoro::Task<> {
                ran.append(QStringLiteral("show"));
                co_return;
            });
    }
    // The keys in menu order; an entry without a key comes out as an empty string.
    QStringList keys() const
    {
        QStringList keys;
        for (const auto& item : icon->menu)
            keys.append(item.key);
        return keys;
    }
};

} // namespace

class TrayServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Quitting needs both no work and no wish to go to the tray. Otherwise the window hides if
    // there is a tray, and is minimised if there is none, as a hidden window could not be reached
    // then.
    void closeActions_data()
    {
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("toTray");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<WindowCloseAction>("action");
        QTest::newRow("idle") << 0 << false << true << WindowCloseAction::quit;
        QTest::newRow("to tray, none") << 0 << true << false << WindowCloseAction::minimize;
        QTest::newRow("work, tray") << 1 << false << true << WindowCloseAction::hide;
        QTest::newRow("work, none") << 1 << false << false << WindowCloseAction::minimize;
    }
    void closeActions()
    {
        QFETCH(int, work);
        QFETCH(bool, toTray);
        QFETCH(bool, tray);
        QFETCH(WindowCloseAction, action);
        QCOMPARE(windowCloseAction(work, toTray, tray), action);
    }

    void tooltips()
    {
        Tray t;
        QCOMPARE(t.service->trayTooltipForActiveWork(0), QStringLiteral("Korvel"));
        QCOMPARE(t.service->trayTooltipForActiveWork(3), QStringLiteral("tray.activeDownloads#3"));
        // The two counts are added, 2 and 1 giving 3, and a second count above zero changes the
        // wording from downloads to tasks, even when the first is zero as below.
        QCOMPARE(t.service->trayTooltipForActiveWork(2, 1), QStringLiteral("tray.activeTasks#3"));
        QCOMPARE(t.service->trayTooltipForActiveWork(0, 2), QStringLiteral("tray.activeTasks#2"));
    }

    // A click on the icon shows the window once, however often the tray
    // was set up.
    void clickOnTheIconShowsTheWindow()
    {
        Tray t;
        t.service->initialize();
        // Set up twice on purpose: a second connection to the icon would record "show" twice for
        // one click.
        t.service->initialize();
        Q_EMIT t.icon->activated();
        QTRY_COMPARE(t.ran, QStringList{QStringLiteral("show")});
    }

    // The menu's entries; the update entry appears disabled and cannot be
    // run; a repeated change rebuilds once; a new language shows on the
    // next pop-up; an unknown key does nothing.
    void menu()
    {
        Tray t;
        // The fake is available but not yet visible, and that is not enough to hide the window.
        QVERIFY(!t.service->canHideWindow());
        t.service->initialize();
        QVERIFY(t.service->canHideWindow());
        QCOMPARE(t.icon->tooltip, QStringLiteral("Korvel"));
        QCOMPARE(t.keys(), (QStringList{QStringLiteral("show"), {}, QStringLiteral("new_download"),
                                        QStringLiteral("downloads"), QStringLiteral("message_team"), {},
                                        QStringLiteral("settings"), {}, QStringLiteral("quit")}));
        // Setting up has already built the menu, so the test counts from here.
        const int builds = t.service->menuBuilds();
        t.service->updateReadyAction(false, true);
        t.service->updateReadyAction(false, true);
        QCOMPARE(t.service->menuBuilds(), builds + 1);
        // The entry goes in right behind "show", which moves the later ones down by one.
        QCOMPARE(t.icon->menu[1].key, QStringLiteral("restart_update"));
        QVERIFY(!t.icon->menu[1].enabled);
        bool restarted = false;
        t.service->onRestartAndUpdate = [&]() -> QCoro::Task<> {
            restarted = true;
            co_return;
        };
        t.service->onTrayMenuItemClick(QStringLiteral("restart_update"));
        t.service->onTrayMenuItemClick(QStringLiteral("nothing"));
        // Gives a callback that was only queued the chance to run; without this the check below
        // could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(!restarted);

        t.language = QStringLiteral("fr");
        // The labels are made again just before the menu opens, and that is when the new language
        // shows.
        Q_EMIT t.icon->menuAboutToShow();
        QCOMPARE(t.icon->menu[0].label, QStringLiteral("fr:tray.showApp"));

        bool settings = false;
        t.service->onOpenSettings = [&] { settings = true; };
        Q_EMIT t.icon->itemClicked(QStringLiteral("settings"));
        QTRY_VERIFY(settings);
        // Nothing had recorded "show" before, so this one comes from the settings click, which
        // brings up the window as well.
        QCOMPARE(t.ran, QStringList{QStringLiteral("show")});

        // The icon can vanish after set-up, so canHideWindow() has to ask for its present state
        // and not remember that it was shown.
        t.icon->visible = false;
        QVERIFY(!t.service->canHideWindow());
    }
};
KORVEL_TEST_CLASS(TrayServiceTest);

#include "tst_tray_service.moc"
