/*
 * Decides whether a thumbnail URL may be fetched and which address the fetch must use.
 * checkedAddress() tests scheme and host, resolves the name on a worker thread, and requires each
 * resulting address to pass isPublic unless the host is one of the download's own.
 */
#include "features/downloads/data/thumbnails/thumbnail_source_policy.h"

#include "core/utils/files/worker.h"

#include <netdb.h>
#include <sys/socket.h>

namespace korvel {

namespace {
bool inAny(const QHostAddress& address, std::initializer_list<const char*> subnets) {
    for (const char* subnet : subnets) {
        if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)))) {
            return true;
        }
    }
    return false;
}
} // namespace

// A plain system lookup, run on a worker thread: Qt's host lookup keeps a
// process-wide cache that is not meant for other threads.
QList<QHostAddress> resolveHostAddresses(const QString& host) {
    QList<QHostAddress> addresses;
    // Both address families are requested; naming one socket type avoids getting the same address
    // once for each type.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed lookup returns an empty list, which checkedAddress() treats as a refusal.
    if (::getaddrinfo(QUrl::toAce(host).constData(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        addresses << QHostAddress(entry->ai_addr);
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool isPublicAddress(const QHostAddress& given) {
    QHostAddress address = given;
    bool mapped = false;
    const quint32 v4 = given.toIPv4Address(&mapped);
    if (mapped) {
        address = QHostAddress(v4);
    }
    if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isMulticast() ||
        address.isBroadcast() || address.isUniqueLocalUnicast() || address.isSiteLocal()) {
        return false;
    }
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        return !inAny(address, {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
                                "172.16.0.0/12", "192.0.0.0/24", "192.168.0.0/16", "198.18.0.0/15",
                                "240.0.0.0/4"});
    }
    return !inAny(address, {"::/128", "64:ff9b::/96", "100::/64", "2001:db8::/32"}) && address.isGlobal();
}

QCoro::Task<std::optional<QHostAddress>> ThumbnailSourcePolicy::checkedAddress(QUrl url, QStringList ownHosts) const {
    // Copied before the first suspension, so the coroutine does not depend on the policy object
    // afterwards.
    const auto isPublic = this->isPublic;
    const auto resolve = this->resolve;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    if (!url.isValid() || host.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        co_return std::nullopt;
    }
    QList<QHostAddress> addresses;
    // A host that is itself an address needs no lookup, but goes through the same test below.
    if (QHostAddress literal; literal.setAddress(host)) {
        addresses << literal;
    } else {
        auto resolving = runOnWorker([resolve, host] { return resolve(host); });
        addresses = co_await std::move(resolving);
    }
    // Must come before the test below: all_of() is true for an empty list, and first() needs an
    // element.
    if (addresses.isEmpty()) {
        co_return std::nullopt;
    }
    const bool own = std::any_of(ownHosts.begin(), ownHosts.end(), [&](const QString& ownHost) {
        return !ownHost.isEmpty() && ownHost.compare(host, Qt::CaseInsensitive) == 0;
    });
    if (!own && !std::all_of(addresses.begin(), addresses.end(), [&](const QHostAddress& a) { return isPublic(a); })) {
        co_return std::nullopt;
    }
    co_return addresses.first();
}

} // namespace korvel
