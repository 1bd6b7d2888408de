#include "features/extraction/data/tiktok/tikwm_post_exchange.h"

#include "features/extraction/data/tiktok/tiktok_resolved_post.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace korvel {

void TikwmPostExchange::ReplyDeleter::operator()(QNetworkReply* reply) const
{
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

TikwmPostExchange::TikwmPostExchange(QNetworkAccessManager& client, TimerSource& timers, Limits limits)
    : m_client(client)
    , m_timers(timers)
    , m_limits(limits)
{
}

TikwmPostExchange::~TikwmPostExchange() = default;

QCoro::Task<QByteArray> TikwmPostExchange::send(QNetworkRequest request, QByteArray body)
{
    const Lifetime life(m_scope);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply.reset(m_client.post(request, body));
    QNetworkReply* reply = m_reply.get();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { onHead(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { onData(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { onFinished(); });
    m_deadline = m_timers.singleShot(m_limits.timeLimit, [this] { fail(QStringLiteral("TikWM request timed out")); });
    co_await m_done.wait();
    if (!life)
        throw TikwmException(QStringLiteral("TikWM request was abandoned"));
    m_deadline.reset();
    m_reply.reset();
    if (m_failure)
        throw TikwmException(*m_failure);
    QByteArray copy = m_body;
    co_return copy;
}

void TikwmPostExchange::onHead()
{
    if (m_failure || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return fail(QStringLiteral("TikWM returned HTTP %1").arg(status.toInt()));
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBodyBytes)
        fail(QStringLiteral("TikWM response was too large"));
}

void TikwmPostExchange::onData()
{
    onHead();
    if (m_failure || !m_reply)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > m_limits.maxBodyBytes)
        fail(QStringLiteral("TikWM response was too large"));
}

void TikwmPostExchange::onFinished()
{
    onData();
    if (m_failure || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_reply->error() != QNetworkReply::NoError || !status.isValid())
        return fail(QStringLiteral("TikWM request failed: ") + m_reply->errorString());
    m_done.open();
}

void TikwmPostExchange::fail(QString message)
{
    if (m_failure || m_done.isOpen())
        return;
    m_failure = std::move(message);
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
    }
    m_done.open();
}

} // namespace korvel
