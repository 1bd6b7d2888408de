/*
 * Turns QNetworkInformation's reachability and transport medium into a list with one connection
 * kind. The constructor loads a backend and subscribes to its changes. Change signals and
 * successful checks compute the list afresh through the same function, so no reading is cached.
 */
#include "core/network/connectivity_service.h"

#include <QNetworkInformation>
#include <stdexcept>

namespace korvel {

QtConnectivityService::QtConnectivityService(QObject* parent)
    : ConnectivityService(parent)
{
    m_available = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation* info = m_available ? QNetworkInformation::instance() : nullptr;
    if (!info) {
        m_available = false;
        return;
    }
    auto publish = [this] { Q_EMIT connectivityChanged(current()); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, publish);
    connect(info, &QNetworkInformation::transportMediumChanged, this, publish);
}

QList<ConnectionKind> QtConnectivityService::current() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    // Only Disconnected counts as offline; local, site and unknown reachability go on to report
    // the medium.
    if (!info || info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {ConnectionKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectionKind::bluetooth};
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    // An unknown medium still belongs to a network that is not disconnected, so it must not become
    // none.
    return {ConnectionKind::other};
}

QCoro::Task<QList<ConnectionKind>> QtConnectivityService::checkConnectivity()
{
    // Thrown inside the coroutine, so the caller meets it when awaiting the task.
    if (!m_available)
        throw std::runtime_error("No network information backend is available");
    co_return current();
}

} // namespace korvel
