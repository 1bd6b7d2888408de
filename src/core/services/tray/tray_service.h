#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel {

enum class WindowCloseAction { hide, minimize, quit };

// What the close button does: hide to the tray when minimise-to-tray is on
// or work runs and the tray is there, minimise when it is not, else quit.
WindowCloseAction windowCloseAction(int activeWork, bool minimizeToTray, bool trayAvailable);

struct TrayMenuItem {
    QString key; // empty for a separator
    QString label;
    bool enabled = true;
    bool operator==(const TrayMenuItem&) const = default;
};

// The tray icon as the desktop offers it.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // A tray host is running.
    virtual bool isAvailable() const = 0;
    virtual bool isVisible() const = 0;
    virtual void setIcon(const QString& path) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setMenu(const QList<TrayMenuItem>& items) = 0;
    virtual void show() = 0;

Q_SIGNALS:
    void activated();
    void menuAboutToShow();
    void itemClicked(const QString& key);
};

// QSystemTrayIcon with a QMenu; needs a QApplication.
std::unique_ptr<TrayIcon> systemTrayIcon(QObject* parent = nullptr);

// The tray: brand icon, a tooltip counting the running work and the
// everyday menu, with a restart-to-update entry while an update is ready.
// Its presence is judged by the host's availability and the icon's
// visibility, since a StatusNotifierItem tray reports no geometry.
class TrayService final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;
    using Translate = std::function<QString(const QString& key)>;
    // Plural texts: the key, the count.
    using TranslatePlural = std::function<QString(const QString& key, qint64 count)>;

    TrayService(std::unique_ptr<TrayIcon> icon, QString iconPath, QString productName, Translate translate,
                TranslatePlural plural, Action showWindow, QObject* parent = nullptr);

    void initialize();
    void updateReadyAction(bool enabled, bool visible);
    void updateDownloadStatus(int activeDownloads, int otherActiveWork);
    bool canHideWindow() const;
    void onTrayMenuItemClick(const QString& key);
    QString trayTooltipForActiveWork(int activeDownloads, int otherActiveWork = 0) const;

    // Installed by the shell.
    std::function<void()> onNewDownload;
    std::function<void()> onShowDownloads;
    std::function<void()> onMessageTeam;
    std::function<void()> onOpenSettings;
    Action onRestartAndUpdate;
    Action onQuit;
    // Without a quit hook: closes the main window.
    Action closeWindow;

    int menuBuilds() const { return m_menuBuilds; }
    bool initialized() const { return m_initialized; }

private:
    QStringList labels() const;
    void buildMenu();
    void refreshLabelsIfChanged();
    void showFromIcon();
    void dispatch(const QString& label, Action action);
    Action showThen(std::function<void()> hook);

    std::unique_ptr<TrayIcon> m_icon;
    QString m_iconPath;
    QString m_productName;
    Translate m_translate;
    TranslatePlural m_plural;
    Action m_showWindow;
    bool m_initialized = false;
    bool m_updateVisible = false;
    bool m_updateEnabled = false;
    QStringList m_builtLabels;
    int m_menuBuilds = 0;
};

} // namespace korvel
