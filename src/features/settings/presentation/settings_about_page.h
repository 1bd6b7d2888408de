#pragma once

#include "features/settings/presentation/settings_view_values.h"

#include <QCoroTask>
#include <QObject>
#include <QList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

class BrandConfig;
enum class AppUpdateCheckOutcome;

// What the About page needs of the application: the manual update check
// (joined with a check already running), the update dialog for the offer
// that check stored, and the desktop's opener for links, which answers
// whether the desktop took the link.
struct SettingsAboutPorts {
    std::function<QCoro::Task<AppUpdateCheckOutcome>()> checkForUpdates;
    std::function<void()> showUpdateDialog;
    std::function<bool(const QUrl&)> openUrl;
};

// The About page: the product and its exact build, the update check with
// its three outcomes, and the brand's legal and contact links.
class SettingsAboutPage final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each About page by SettingsScreenServices")
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString identity READ identity CONSTANT)
    Q_PROPERTY(QList<korvel::SettingsAboutLink> links READ links CONSTANT)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
public:
    // `identity` as "v2.1.0+15 (012345678)".
    SettingsAboutPage(const BrandConfig& brand, QString productName, QString identity, SettingsAboutPorts ports,
                      QObject* parent = nullptr);

    QString productName() const { return m_productName; }
    QString identity() const { return m_identity; }
    // In the order the page lists them.
    QList<SettingsAboutLink> links() const { return m_links; }
    bool checking() const { return m_checking; }

    Q_INVOKABLE void open(const QString& url) const;
    Q_INVOKABLE void checkForUpdates();
    QCoro::Task<> check();

Q_SIGNALS:
    void checkingChanged();
    void notice(bool error, const QString& text);

private:
    QString m_productName;
    QString m_identity;
    QList<SettingsAboutLink> m_links;
    SettingsAboutPorts m_ports;
    bool m_checking = false;
};

} // namespace korvel
