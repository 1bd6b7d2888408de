#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace korvel {

enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

// The platform's view of the network adapters: the kinds of the active
// connections, where a list holding none means offline.
class ConnectivityService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws when the platform cannot be asked.
    virtual QCoro::Task<QList<ConnectionKind>> checkConnectivity() = 0;

Q_SIGNALS:
    void connectivityChanged(const QList<ConnectionKind>& connections);
    // The change stream failed; it stays open.
    void connectivityError(const QString& error);
};

// Connectivity from QNetworkInformation; without a usable backend every
// query fails.
class QtConnectivityService final : public ConnectivityService {
    Q_OBJECT
public:
    explicit QtConnectivityService(QObject* parent = nullptr);
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override;

private:
    QList<ConnectionKind> current() const;
    bool m_available = false;
};

} // namespace korvel
