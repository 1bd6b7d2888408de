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

// Where a download's thumbnail may come from: http(s) only, from a host whose
// every address is public, or from the host the download itself came from.
struct ThumbnailSourcePolicy {
    std::function<bool(const QHostAddress&)> isPublic = &isPublicAddress;

    // `ownHosts`: the hosts of the download's own URLs.
    QCoro::Task<bool> allows(QUrl url, QStringList ownHosts) const;
};

} // namespace korvel
