/*
 * Fetches a small body over HTTP while controlling which address each connection goes to.
 * PinnedFetch::get loops over hops: AddressPolicy::checkedAddress resolves and judges the host,
 * then fetchOnce connects to exactly that address and reports a body, a redirect target or
 * nothing. A redirect target goes back through the policy before it is contacted. The coroutines
 * copy what they need from their objects before the first suspension, since those objects may be
 * gone when they resume.
 */
#include "core/network/pinned_fetch.h"

#include "core/errors/app_exception.h"
#include "core/utils/files/worker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <qcorosignal.h>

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

constexpr int kSilenceMs = 12'000;
// Hop 0 is the original request, so up to six requests are sent; a redirect in the sixth answer
// ends the fetch with nothing.
constexpr int kMaxRedirects = 5;

// An abort finishes the reply inside its own signal, which resumes the
// waiting coroutine there: the reply may only go once that signal returned.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// One GET without following redirects: the body of a 2xx answer, the target
// of a redirect, or nothing.
struct Answer {
    std::optional<QByteArray> body;
    std::optional<QUrl> redirect;
};

// The request goes to the checked address; the name stays in the Host header
// and is what the server's certificate must match.
QNetworkRequest pinnedRequest(const QUrl& url, const QHostAddress& address) {
    QHostAddress target = address;
    bool mapped = false;
    if (const quint32 v4 = address.toIPv4Address(&mapped); mapped) {
        target = QHostAddress(v4);
    }
    QUrl pinned = url;
    pinned.setHost(target.toString());
    QNetworkRequest request(pinned);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1) {
        host += ':' + QByteArray::number(url.port());
    }
    request.setRawHeader("Host", host);
    // Without this, TLS would compare the certificate with the numeric address in the pinned URL.
    request.setPeerVerifyName(url.host());
    return request;
}

QCoro::Task<Answer> fetchOnce(QNetworkAccessManager* client, QUrl url, QHostAddress address, qint64 maxBytes,
                              QByteArray userAgent) {
    QNetworkRequest request = pinnedRequest(url, address);
    request.setRawHeader("user-agent", userAgent);
    // Qt would otherwise follow redirects by itself, to hosts the policy never checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(client->get(request));
    QByteArray body;
    bool refused = false;
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, reply.get(), [&] {
        // Set before abort(), because abort() emits finished and resumes the coroutine, which
        // reads this flag to tell a refusal from a failed transfer.
        refused = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        silence.start(kSilenceMs);
        const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses early when the declared length is too large. The header may be absent or untrue,
        // so the bytes are counted as well.
        if (length.isValid() && length.toLongLong() > maxBytes) {
            refused = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        silence.start(kSilenceMs);
        // Asks for one byte beyond the limit, enough to notice an excess without buffering it.
        // With a limit of 100 and 60 bytes held, at most 41 are read, and a total of 101 is
        // refused.
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes) {
            refused = true;
            reply->abort();
        }
    });
    silence.start(kSilenceMs);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished()) {
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    }
    silence.stop();
    if (refused) {
        co_return Answer{};
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status >= 300 && status <= 399 && location.isValid()) {
        // Resolved against the URL with the host name, not the pinned one, so a relative target
        // such as "/b" keeps the name for the next check.
        co_return Answer{std::nullopt, url.resolved(location.toUrl())};
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw AppException::network(reply->errorString());
    }
    if (status < 200 || status > 299) {
        co_return Answer{};
    }
    // Picks up bytes still buffered in the reply after the last readyRead; the same limit applies.
    body += reply->read(maxBytes + 1 - body.size());
    if (body.size() > maxBytes) {
        co_return Answer{};
    }
    co_return Answer{body, std::nullopt};
}
} // namespace

// A plain system lookup, run on a worker thread: Qt's host lookup keeps a
// process-wide cache that is not meant for other threads.
QList<QHostAddress> resolveHostAddresses(const QString& host) {
    QList<QHostAddress> addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the lookup from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed lookup gives an empty list, which checkedAddress treats as a refusal.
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
    // Unwrapped first, so that a mapped IPv4 address is judged by the IPv4 ranges below.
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
    // An IPv6 address must be outside these ranges and also count as global for Qt.
    return !inAny(address, {"::/128", "64:ff9b::/96", "100::/64", "2001:db8::/32"}) && address.isGlobal();
}

QCoro::Task<std::optional<QHostAddress>> AddressPolicy::checkedAddress(QUrl url, QStringList ownHosts) const {
    // Local copies, because the policy object may be gone once the lookup has suspended this
    // coroutine.
    const auto isPublic = this->isPublic;
    const auto resolve = this->resolve;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    if (!url.isValid() || host.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        co_return std::nullopt;
    }
    QList<QHostAddress> addresses;
    // A numeric host needs no lookup but is judged by the same rules.
    if (QHostAddress literal; literal.setAddress(host)) {
        addresses << literal;
    } else {
        auto resolving = runOnWorker([resolve, host] { return resolve(host); });
        addresses = co_await std::move(resolving);
    }
    // Must come before the check below: all_of is true for an empty list, and first() needs an
    // element.
    if (addresses.isEmpty()) {
        co_return std::nullopt;
    }
    // Own hosts match by whole name, ignoring case; empty entries are skipped so they match
    // nothing.
    const bool own = std::any_of(ownHosts.begin(), ownHosts.end(), [&](const QString& ownHost) {
        return !ownHost.isEmpty() && ownHost.compare(host, Qt::CaseInsensitive) == 0;
    });
    // One address that is not public refuses the whole host, even when others are public.
    if (!own && !std::all_of(addresses.begin(), addresses.end(), [&](const QHostAddress& a) { return isPublic(a); })) {
        co_return std::nullopt;
    }
    co_return addresses.first();
}


QCoro::Task<std::optional<QByteArray>> PinnedFetch::get(QUrl url, QStringList ownHosts) const {
    // A client that goes while a name is resolved ends the fetch.
    const QPointer<QNetworkAccessManager> client(this->client);
    const auto policy = this->policy;
    const qint64 maxBytes = this->maxBytes;
    const QByteArray userAgent = this->userAgent;
    QUrl next = std::move(url);
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        auto checking = policy.checkedAddress(next, ownHosts);
        const std::optional<QHostAddress> address = co_await std::move(checking);
        // The client is checked after the wait, as it may have been destroyed during the lookup.
        if (!address || !client) {
            co_return std::nullopt;
        }
        auto fetching = fetchOnce(client, next, *address, maxBytes, userAgent);
        const Answer answer = co_await std::move(fetching);
        if (!answer.redirect) {
            co_return answer.body;
        }
        // The next round checks this target with the same ownHosts.
        next = *answer.redirect;
    }
    co_return std::nullopt;
}

} // namespace korvel
