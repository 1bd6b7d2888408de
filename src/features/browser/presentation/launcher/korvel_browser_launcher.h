#pragma once

#include "features/browser/presentation/launcher/launcher_status.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {
class BrowserPendingChromiumUrl;
}

namespace korvel::browser {

class KorvelBrowserInstallControls;

// What the companion browser's launcher page shows of the installation, and
// its buttons bound to the install controller. It keeps nothing of its own:
// every value follows the controller's state.
class KorvelBrowserLauncher final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(Tone tone READ tone NOTIFY changed)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(bool spinning READ spinning NOTIFY changed)
    Q_PROPERTY(Bar bar READ bar NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool counts READ counts NOTIFY changed)
    Q_PROPERTY(int percentage READ percentage NOTIFY changed)
    Q_PROPERTY(QString downloaded READ downloaded NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    // One map a button: action, labelKey, icon, style and objectName.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    // The page is on screen; a failed open is told only while it is.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    enum class Tone { Accent, Secondary, Success, Warning, Error };
    Q_ENUM(Tone)
    enum class Bar { None, Determinate, Indeterminate };
    Q_ENUM(Bar)

    KorvelBrowserLauncher(std::shared_ptr<KorvelBrowserInstallControls> controls,
                          std::shared_ptr<BrowserPendingChromiumUrl> pending, QObject* parent = nullptr);
    ~KorvelBrowserLauncher() override;

    QString titleKey() const { return m_status.titleKey; }
    QString version() const { return m_status.version.value_or(QString()); }
    Tone tone() const;
    QString statusIcon() const { return m_status.icon; }
    bool spinning() const { return m_status.spinning; }
    Bar bar() const;
    double progress() const;
    bool counts() const { return m_status.counts; }
    int percentage() const;
    QString downloaded() const;
    QString total() const;
    QVariantList actions() const;
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // One of the actions' names; an open hands over the waiting link.
    Q_INVOKABLE void press(const QString& action);

Q_SIGNALS:
    void changed();
    void shownChanged();
    // An open failed while the page was shown.
    void openFailed();

private:
    QCoro::Task<> openBrowser();

    std::shared_ptr<KorvelBrowserInstallControls> m_controls;
    std::shared_ptr<BrowserPendingChromiumUrl> m_pending;
    LauncherStatus m_status;
    bool m_shown = false;
};

} // namespace korvel::browser
