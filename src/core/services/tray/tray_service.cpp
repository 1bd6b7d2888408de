/*
 * Puts an icon with a menu in the system tray and turns clicks on it into the shell's hooks.
 * TrayService works through the TrayIcon interface, whose Qt implementation reports menu clicks by
 * item key. buildMenu() sets those keys and onTrayMenuItemClick() maps them to actions, so the two
 * must agree. The actions run through dispatch(), which detaches them and logs their failures.
 * Label changes and the update entry rebuild the whole menu, while the tooltip is set on its own.
 */
#include "core/services/tray/tray_service.h"

#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/utils/async/detach.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace korvel {
namespace {

class SystemTrayIcon final : public TrayIcon {
public:
    explicit SystemTrayIcon(QObject* parent)
        : TrayIcon(parent)
        , m_icon(new QSystemTrayIcon(this))
        , m_menu(std::make_unique<QMenu>())
    {
        m_icon->setContextMenu(m_menu.get());
        connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayIcon::menuAboutToShow);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain click counts. The context-menu, double-click and middle-click reasons
            // are ignored.
            if (reason == QSystemTrayIcon::Trigger)
                Q_EMIT activated();
        });
    }
    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool isVisible() const override { return m_icon->isVisible(); }
    void setIcon(const QString& path) override { m_icon->setIcon(QIcon(path)); }
    void setToolTip(const QString& text) override { m_icon->setToolTip(text); }
    void setMenu(const QList<TrayMenuItem>& items) override
    {
        // Clearing deletes the old actions, which the menu owns, and their click connections with
        // them.
        m_menu->clear();
        for (const TrayMenuItem& item : items) {
            if (item.key.isEmpty()) {
                m_menu->addSeparator();
                continue;
            }
            QAction* action = m_menu->addAction(item.label);
            action->setEnabled(item.enabled);
            // The handler keeps its own copy of the key, since the item list may be gone by the
            // time of the click.
            const QString key = item.key;
            connect(action, &QAction::triggered, this, [this, key] { Q_EMIT itemClicked(key); });
        }
    }
    void show() override { m_icon->show(); }

private:
    QSystemTrayIcon* m_icon;
    // Owned here because a QMenu can't have a non-widget parent and setContextMenu() takes no
    // ownership.
    std::unique_ptr<QMenu> m_menu;
};

} // namespace

std::unique_ptr<TrayIcon> systemTrayIcon(QObject* parent) { return std::make_unique<SystemTrayIcon>(parent); }

// Two running tasks with minimise-to-tray off give hide when there is a tray and minimize when
// there is none. With no work and the setting off the result is quit, tray or not.
WindowCloseAction windowCloseAction(int activeWork, bool minimizeToTray, bool trayAvailable)
{
    if (minimizeToTray || activeWork > 0)
        return trayAvailable ? WindowCloseAction::hide : WindowCloseAction::minimize;
    return WindowCloseAction::quit;
}

TrayService::TrayService(std::unique_ptr<TrayIcon> icon, QString iconPath, QString productName, Translate translate,
                         TranslatePlural plural, Action showWindow, QObject* parent)
    : QObject(parent)
    , m_icon(std::move(icon))
    , m_iconPath(std::move(iconPath))
    , m_productName(std::move(productName))
    , m_translate(std::move(translate))
    , m_plural(std::move(plural))
    , m_showWindow(std::move(showWindow))
{
}

// The order is fixed, as buildMenu() picks the texts by index. The restart text is included even
// while its entry is hidden.
QStringList TrayService::labels() const
{
    return {m_translate(QStringLiteral("tray.showApp")),       m_translate(QStringLiteral("update.restartToUpdate")),
            m_translate(QStringLiteral("tray.newDownload")),   m_translate(QStringLiteral("tray.showDownloads")),
            m_translate(QStringLiteral("messages.tray")),      m_translate(QStringLiteral("tray.settings")),
            m_translate(QStringLiteral("tray.quit"))};
}

void TrayService::buildMenu()
{
    const QStringList texts = labels();
    QList<TrayMenuItem> items{{QStringLiteral("show"), texts[0], true}};
    if (m_updateVisible)
        items.append({QStringLiteral("restart_update"), texts[1], m_updateEnabled});
    items.append({{}, {}, true});
    items.append({QStringLiteral("new_download"), texts[2], true});
    items.append({QStringLiteral("downloads"), texts[3], true});
    items.append({QStringLiteral("message_team"), texts[4], true});
    items.append({{}, {}, true});
    items.append({QStringLiteral("settings"), texts[5], true});
    items.append({{}, {}, true});
    items.append({QStringLiteral("quit"), texts[6], true});
    m_icon->setMenu(items);
    // Recorded only after the menu was set: if that throws, the old labels stay and the next
    // opening of the menu tries again.
    m_builtLabels = texts;
    ++m_menuBuilds;
}

void TrayService::showFromIcon() { dispatch(QStringLiteral("show app"), m_showWindow); }

void TrayService::initialize()
{
    // Cleared first, so canHideWindow() says no if a repeated call fails halfway. The unique
    // connections keep such a call from making one click act twice.
    m_initialized = false;
    try {
        // A member, not a lambda: Qt makes no unique connection to a functor,
        // and a click on the icon would then do nothing.
        connect(m_icon.get(), &TrayIcon::activated, this, &TrayService::showFromIcon, Qt::UniqueConnection);
        connect(m_icon.get(), &TrayIcon::menuAboutToShow, this, &TrayService::refreshLabelsIfChanged,
                Qt::UniqueConnection);
        connect(m_icon.get(), &TrayIcon::itemClicked, this, &TrayService::onTrayMenuItemClick, Qt::UniqueConnection);
        m_icon->setIcon(m_iconPath);
        m_icon->setToolTip(m_productName);
        buildMenu();
        m_icon->show();
        m_initialized = true;
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to initialize system tray"), LogError(std::current_exception()),
                          currentStackTrace());
    }
}

// Runs just before the menu opens, so a language change needs no signal of its own: the texts are
// translated anew and compared with those last built.
void TrayService::refreshLabelsIfChanged()
{
    if (labels() == m_builtLabels)
        return;
    try {
        buildMenu();
    } catch (...) {
        appLogger().warning(QStringLiteral("Tray menu language refresh failed"), LogError(std::current_exception()));
    }
}

void TrayService::updateReadyAction(bool enabled, bool visible)
{
    if (enabled == m_updateEnabled && visible == m_updateVisible)
        return;
    // buildMenu() reads these flags, so they change before it runs. On a failure they go back, or
    // the same request made again would be taken for unchanged and skipped.
    const bool oldEnabled = std::exchange(m_updateEnabled, enabled);
    const bool oldVisible = std::exchange(m_updateVisible, visible);
    try {
        buildMenu();
    } catch (...) {
        m_updateEnabled = oldEnabled;
        m_updateVisible = oldVisible;
        appLogger().error(QStringLiteral("Failed to update tray update action"), LogError(std::current_exception()),
                          currentStackTrace());
    }
}

// Any work besides downloads switches to the general text: 2 and 0 give "tray.activeDownloads"
// with 2, while 2 and 1 give "tray.activeTasks" with 3. Without work the product name stands
// alone.
QString TrayService::trayTooltipForActiveWork(int activeDownloads, int otherActiveWork) const
{
    const int total = activeDownloads + otherActiveWork;
    if (total == 0)
        return m_productName;
    return m_plural(otherActiveWork != 0 ? QStringLiteral("tray.activeTasks") : QStringLiteral("tray.activeDownloads"),
                    total);
}

void TrayService::updateDownloadStatus(int activeDownloads, int otherActiveWork)
{
    m_icon->setToolTip(trayTooltipForActiveWork(activeDownloads, otherActiveWork));
}

// Asked afresh each time, because the tray host can go away after start-up and a hidden window
// would then have no icon to bring it back.
bool TrayService::canHideWindow() const { return m_initialized && m_icon->isAvailable() && m_icon->isVisible(); }

// The hook runs only after the window has been shown; if showing throws, it is skipped and
// dispatch() logs the failure. The returned action is never empty, so an entry without a hook
// still shows the window.
TrayService::Action TrayService::showThen(std::function<void()> hook)
{
    auto show = m_showWindow;
    return [show, hook]() -> QCoro::Task<> {
        if (show) {
            auto showing = show();
            co_await std::move(showing);
        }
        if (hook)
            hook();
    };
}

// Hooks are read at the time of the click, so the shell may install them after construction. The
// update flags are checked again here, not just in the menu, and an unknown key does nothing.
void TrayService::onTrayMenuItemClick(const QString& key)
{
    if (key == QLatin1String("show"))
        dispatch(QStringLiteral("show app"), m_showWindow);
    else if (key == QLatin1String("restart_update") && m_updateVisible && m_updateEnabled)
        dispatch(QStringLiteral("restart and update"), onRestartAndUpdate);
    else if (key == QLatin1String("new_download"))
        dispatch(QStringLiteral("new download"), showThen(onNewDownload));
    else if (key == QLatin1String("downloads"))
        dispatch(QStringLiteral("show downloads"), showThen(onShowDownloads));
    else if (key == QLatin1String("message_team"))
        dispatch(QStringLiteral("message the team"), showThen(onMessageTeam));
    else if (key == QLatin1String("settings"))
        dispatch(QStringLiteral("settings"), showThen(onOpenSettings));
    else if (key == QLatin1String("quit"))
        dispatch(QStringLiteral("quit"), onQuit ? onQuit : closeWindow);
}

void TrayService::dispatch(const QString& label, Action action)
{
    if (!action)
        return;
    // The action is passed by value to live in the coroutine's frame. The captures of a coroutine
    // lambda, like the one from showThen(), stay in the lambda object, which must therefore last
    // until its task has finished. For the same reason this lambda captures nothing.
    auto run = [](QString what, Action act) -> QCoro::Task<> {
        try {
            auto running = act();
            co_await std::move(running);
        } catch (...) {
            appLogger().error(QStringLiteral("Tray action failed: ") + what, LogError(std::current_exception()),
                              currentStackTrace());
        }
    };
    detach(run(label, std::move(action)), this);
}

} // namespace korvel
