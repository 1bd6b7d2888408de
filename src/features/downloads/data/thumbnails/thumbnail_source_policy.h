#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace korvel {

// An address of the open internet: not loopback, private, shared, link-local,
// unique-local, multicast, broadcast or unspecified.
bool isPublicAddress(const QHostAddress& address);

// Every address the name resolves to, by the system's lookup; blocks.
QList<QHostAddress> resolveHostAddresses(const QString& host);

// Where a download's thumbnail may come from: http(s) only, from a host whose
// every address is public, or from the host the download itself came from.
struct ThumbnailSourcePolicy {
    std::function<bool(const QHostAddress&)> isPublic = &isPublicAddress;
    // Called on a worker thread.
    std::function<QList<QHostAddress>(const QString& host)> resolve = &resolveHostAddresses;

    // The address a fetch of the URL must connect to: the one that was
    // checked, so a name that answers differently the second time (DNS
    // rebinding) cannot lead the fetch elsewhere. None when the URL is
    // refused. `ownHosts`: the hosts of the download's own URLs, allowed at
    // any address.
    QCoro::Task<std::optional<QHostAddress>> checkedAddress(QUrl url, QStringList ownHosts) const;
};

} // namespace korvel
