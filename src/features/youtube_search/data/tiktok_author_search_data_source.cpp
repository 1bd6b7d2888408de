/*
 * Finds TikTok creators in two steps: a short link is first turned into the profile address it
 * leads to, then a keyword search asks the resolver service for a page of authors. The first step
 * probes one redirect at a time through the injected head probe and checks each hop's host before
 * asking it. The second hands its request to the shared queue and parses the body it gets. When
 * the query itself names an author, that author stands in for a failed or empty search.
 */
#include "features/youtube_search/data/tiktok_author_search_data_source.h"

#include "core/errors/app_exception.h"
#include "core/network/bounded_http_get.h"
#include "core/platform/timer_source.h"
#include "core/utils/process/latch.h"
#include "features/extraction/data/tiktok/tikwm_answer.h"
#include "features/extraction/data/tiktok/tikwm_request_queue.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto kTikTokTimeLimit = std::chrono::seconds(20);

bool isShortLink(const QUrl& url) {
    if (url.scheme() != u"https"_s)
        return false;
    const QString host = url.host().toLower();
    if (host == u"vm.tiktok.com"_s || host == u"vt.tiktok.com"_s)
        return true;
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    return host == u"www.tiktok.com"_s && !segments.isEmpty() && segments.first() == u"t"_s;
}

bool staysOnTikTok(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https"_s && TikTokAuthorSearch::isTikTokHost(url.host());
}

struct HeadWait {
    Latch arrived;
    std::optional<QString> failure;
    bool timedOut = false;
};

// The head of `url` alone: the reply ends as soon as it is in, its body unread.
QCoro::Task<TikTokAuthorSearchDataSource::RedirectHead>
probeRedirect(QNetworkAccessManager* manager, std::shared_ptr<TimerSource> timers, QUrl url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml");
    request.setRawHeader("Range", "bytes=0-0");
    request.setRawHeader("User-Agent", TikwmAnswer::kBrowserUserAgent);
    const auto wait = std::make_shared<HeadWait>();
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(manager->get(request), [](QNetworkReply* r) {
        // Disconnecting first keeps the finished signal that abort() raises from running the
        // handlers below. deleteLater() is used because the reply may still be delivering a signal
        // when the coroutine lets go of it.
        r->disconnect();
        if (!r->isFinished())
            r->abort();
        r->deleteLater();
    });
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [wait] { wait->arrived.open(); });
    QObject::connect(raw, &QNetworkReply::finished, raw, [wait, raw] {
        // An HTTP error such as 404 also sets error(), but it has a status code and is left to the
        // caller to judge; only a request that got no HTTP answer counts as a failure.
        if (raw->error() != QNetworkReply::NoError && !raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            wait->failure = raw->errorString();
        wait->arrived.open();
    });
    // The timer holds the state weakly, so a firing after the coroutine has ended does nothing.
    const std::weak_ptr<HeadWait> weak = wait;
    const std::unique_ptr<TimerSource::Handle> deadline = timers->singleShot(kTikTokTimeLimit, [weak] {
        if (const auto waiting = weak.lock()) {
            // Read before the latch is opened; afterwards isOpen() would be true each time and no
            // timeout would be seen.
            waiting->timedOut = !waiting->arrived.isOpen();
            waiting->arrived.open();
        }
    });
    co_await wait->arrived.wait();
    if (wait->timedOut)
        throw TikTokAuthorSearchException(u"TikTok short link timed out"_s);
    if (wait->failure)
        throw PlainException(*wait->failure);
    TikTokAuthorSearchDataSource::RedirectHead head;
    head.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.location = QString::fromUtf8(raw->rawHeader("Location"));
    co_return head;
}

[[noreturn]] void outside() {
    throw TikTokAuthorSearchException(u"TikTok short link redirected outside TikTok"_s);
}

} // namespace

TikTokAuthorSearchDataSource::TikTokAuthorSearchDataSource(Options options)
    : m_options(std::move(options)) {}

QUrl TikTokAuthorSearchDataSource::endpoint() const {
    QUrl url(m_options.scheme + u"://"_s + m_options.host);
    url.setPath(u"/api/user/search"_s);
    return url;
}

QCoro::Task<QString> TikTokAuthorSearchDataSource::resolveShortLink(QString input) {
    const QString trimmed = input.trimmed();
    QUrl current(trimmed, QUrl::StrictMode);
    if (!isShortLink(current))
        co_return trimmed;
    // At most five probes are made: passes 0 to 4 may each follow one redirect, and pass 5 only
    // checks where the fifth one led. A link that goes straight to a profile is probed in pass 0
    // and returned in pass 1.
    for (int pass = 0; pass <= 5; ++pass) {
        if (!staysOnTikTok(current))
            outside();
        if (TikTokAuthorSearch::exactAuthorFromInput(current.toString()))
            co_return current.toString(QUrl::FullyEncoded);
        if (pass == 5)
            throw TikTokAuthorSearchException(u"TikTok short link had too many redirects"_s);
        RedirectHead head;
        try {
            auto probing = m_options.probeHead(current);
            head = co_await std::move(probing);
        } catch (const TikTokAuthorSearchException&) {
            // A probe's timeout already has its final wording and must not get the prefix added
            // below.
            throw;
        } catch (const PlainException& error) {
            throw TikTokAuthorSearchException(u"TikTok short link could not be resolved: "_s + error.message());
        } catch (const std::exception& error) {
            throw TikTokAuthorSearchException(u"TikTok short link could not be resolved: "_s +
                                              QString::fromUtf8(error.what()));
        }
        static const QList<int> redirects{301, 302, 303, 307, 308};
        if (!redirects.contains(head.status))
            throw TikTokAuthorSearchException(u"TikTok short link returned HTTP "_s + QString::number(head.status));
        if (head.location.trimmed().isEmpty())
            outside();
        // A relative Location is resolved against the current link. The next pass checks the
        // result before any request goes to it.
        current = current.resolved(QUrl(head.location.trimmed(), QUrl::StrictMode));
    }
    outside();
}

QCoro::Task<QByteArray> TikTokAuthorSearchDataSource::fetch(QUrl url) {
    QNetworkRequest request(url);
    // Redirects are not followed, so a 302 ends below as an HTTP 302 error instead of leading the
    // request to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    QUrl root(m_options.scheme + u"://"_s + m_options.host);
    root.setPath(u"/"_s);
    request.setRawHeader("Referer", root.toString(QUrl::FullyEncoded).toUtf8());
    request.setRawHeader("User-Agent", TikwmAnswer::kBrowserUserAgent);
    // The head within the limit, then no pause of the body longer than it.
    const BoundedHttpLimits limits{TikTokAuthorSearch::kMaxBodyBytes, kTikTokTimeLimit, u"TikTok search timed out"_s,
                                   kTikTokTimeLimit};
    BoundedHttpAnswer answer;
    try {
        auto getting = boundedHttpGet(*m_options.client, *m_options.timers, request, limits);
        answer = co_await std::move(getting);
    } catch (const PlainException& error) {
        const QString text = error.message();
        if (text == limits.timeoutMessage)
            throw TikTokAuthorSearchException(text);
        // Matched by its exact text, which must stay the same as the one boundedHttpGet throws;
        // otherwise an oversized answer is reported under the general message below.
        if (text == u"The answer is larger than allowed"_s)
            throw TikTokAuthorSearchException(u"TikTok search response was too large"_s);
        throw TikTokAuthorSearchException(u"TikTok search failed: "_s + text);
    }
    if (answer.status != 200)
        throw TikTokAuthorSearchException(u"TikTok search returned HTTP "_s + QString::number(answer.status));
    co_return answer.body;
}

QCoro::Task<TikTokAuthorSearchPage> TikTokAuthorSearchDataSource::search(QString query, qint64 cursor) {
    // Worked out before the request, so that it is at hand when the service fails or finds nobody.
    const std::optional<TikTokAuthorSearchResult> exact = TikTokAuthorSearch::exactAuthorFromInput(query);
    const QString keyword = TikTokAuthorSearch::normalizedKeyword(query);
    if (keyword.isEmpty())
        throw TikTokAuthorSearchException(u"A search query is required"_s);
    QUrl url = endpoint();
    QUrlQuery form;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is and form decoders commonly
    // read that as a space: "a+b" goes in as "a%2Bb".
    form.addQueryItem(u"keywords"_s, QString::fromLatin1(QUrl::toPercentEncoding(keyword)));
    form.addQueryItem(u"count"_s, u"20"_s);
    form.addQueryItem(u"cursor"_s, QString::number(std::max<qint64>(cursor, 0)));
    url.setQuery(form.query(QUrl::FullyEncoded), QUrl::StrictMode);
    QByteArray body;
    try {
        // The lambda uses this object when the queue gets to it, so the data source must stay
        // alive until the queued request is done; the URL is copied.
        std::function<QCoro::Task<QByteArray>()> request = [this, url] { return fetch(url); };
        auto queued = m_options.queue->run<QByteArray>(std::move(request));
        body = co_await std::move(queued);
    } catch (const TikTokAuthorSearchException&) {
        if (exact)
            co_return TikTokAuthorSearch::exactPage(*exact);
        throw;
    }
    TikTokAuthorSearchPage page = TikTokAuthorSearch::parsePage(body, cursor);
    if (page.authors.isEmpty() && exact)
        co_return TikTokAuthorSearch::exactPage(*exact);
    co_return page;
}

TikTokAuthorSearchDataSource::HeadProbe
TikTokAuthorSearchDataSource::networkHeadProbe(QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers) {
    // The returned probe shares ownership of the timers but holds only a bare pointer to the
    // client, which must outlive it.
    QNetworkAccessManager* manager = &client;
    return [manager, timers](QUrl url) { return probeRedirect(manager, timers, std::move(url)); };
}

} // namespace korvel
