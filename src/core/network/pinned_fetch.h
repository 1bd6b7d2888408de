#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHostAddress>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

// An address of the open internet: not loopback, private, shared, link-local,
// unique-local, multicast, broadcast or unspecified.
bool isPublicAddress(const QHostAddress& address);

// Every address the name resolves to, by the system's lookup; blocks.
QList<QHostAddress> resolveHostAddresses(const QString& host);

// Where a picture the app shows may come from: http(s) only, from a host
// whose every address is public, or from one of the caller's own hosts (the
// site a download came from), at any address.
struct AddressPolicy {
    std::function<bool(const QHostAddress&)> isPublic = &isPublicAddress;
    // Called on a worker thread.
    std::function<QList<QHostAddress>(const QString& host)> resolve = &resolveHostAddresses;

    // The address a fetch of the URL must connect to: the one that was
    // checked, so a name that answers differently the second time (DNS
    // rebinding) cannot lead the fetch elsewhere. None when the URL is
    // refused.
    QCoro::Task<std::optional<QHostAddress>> checkedAddress(QUrl url, QStringList ownHosts) const;
};

// One GET of a small file from an address the policy allows: each hop of a
// redirect (at most five) is checked again and connected to at the address
// its check resolved, the name kept in the Host header and the certificate
// check. The client's proxy factory decides the route. The body of a 2xx
// answer of at most `maxBytes`; none when refused, too large, silent for
// 12 s, or not a success. Throws AppException (network) on a failed transfer.
struct PinnedFetch {
    QNetworkAccessManager* client = nullptr;
    AddressPolicy policy;
    qint64 maxBytes = 0;
    QByteArray userAgent;

    QCoro::Task<std::optional<QByteArray>> get(QUrl url, QStringList ownHosts) const;
};

} // namespace korvel
