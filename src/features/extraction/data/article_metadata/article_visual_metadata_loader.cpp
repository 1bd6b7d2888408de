/*
 * Fetches an article page over HTTP and hands its text to the visual metadata parser. The download
 * is bounded in size and time, and each bound works by setting a flag and aborting the reply,
 * which also ends the wait. An unsuitable URL, a rejected proxy, a refused or failed download and
 * undecodable text all give the same empty metadata, so callers cannot tell them apart.
 */
#include "features/extraction/data/article_metadata/article_visual_metadata_loader.h"

#include "core/network/proxy_url.h"
#include "features/extraction/data/article_metadata/article_visual_metadata_parser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <qcorosignal.h>

namespace korvel {

namespace {

// A body of exactly 1'048'576 bytes (1 MiB) is accepted, one byte more is refused.
constexpr qint64 kMaxBodyBytes = 1'048'576;
// Covers the whole request, not the gap between two chunks, so a slow but steady server is cut off
// after 10 seconds too.
constexpr int kBudgetMs = 10'000;
const QByteArray kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/140.0.0.0 Safari/537.36";

// The body as text by the charset the response names; none when the bytes do
// not fit a strict charset.
std::optional<QString> decodeBody(const QByteArray& body, const QString& contentType)
{
    const QString lower = contentType.toLower();
    const int at = lower.indexOf(QStringLiteral("charset="));
    // The 8 is the length of "charset=". For text/html; charset="UTF-8"; a=b the lower-cased rest
    // is "utf-8"; a=b, the cut at the semicolon leaves "utf-8" in its quotes, and removing those
    // gives utf-8.
    QString charset = at < 0 ? QString() : lower.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
    charset.remove(QLatin1Char('"'));
    static const QStringList utf8{"utf-8", "utf8"};
    static const QStringList ascii{"us-ascii", "ascii", "ansi_x3.4-1968", "iso646-us"};
    if (utf8.contains(charset) || (charset.isEmpty() && lower.startsWith(QStringLiteral("application/json")))) {
        // Stateless makes a multi-byte sequence cut off at the end count as an error. decode()
        // does its work on conversion to QString, so hasError() means something only after the
        // next line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(body);
        return decoder.hasError() ? std::nullopt : std::optional<QString>(text);
    }
    if (ascii.contains(charset)) {
        // Plain char may be signed: byte 0xE9 would then be -23 and pass as ASCII without the
        // cast.
        if (std::any_of(body.cbegin(), body.cend(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
            return std::nullopt;
        return QString::fromLatin1(body);
    }
    // Any other charset, or none, is read as Latin-1, which maps every byte to a character and so
    // cannot fail.
    return QString::fromLatin1(body);
}

} // namespace

QCoro::Task<ArticleVisualMetadata> loadArticleVisualMetadata(QString url, std::optional<QString> proxyUrl)
{
    const QUrl page(url);
    const QString scheme = page.scheme().toLower();
    if (!page.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || page.host().isEmpty())
        co_return ArticleVisualMetadata{};
    QNetworkAccessManager client;
    try {
        configureHttpClientProxy(client, proxyUrl);
    } catch (const std::exception&) {
        // An unusable proxy ends the load; the page is not fetched directly instead.
        co_return ArticleVisualMetadata{};
    }
    QNetworkRequest request(page);
    request.setRawHeader("User-Agent", kUserAgent);
    // Declared after the client, so the reply is destroyed before the manager that made it.
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    QByteArray body;
    bool refused = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses by the announced length before the body is read. A response without that header
        // passes here and is limited by the count in readyRead.
        if (length.isValid() && length.toLongLong() > kMaxBodyBytes) {
            refused = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        body += reply->readAll();
        if (body.size() > kMaxBodyBytes) {
            refused = true;
            reply->abort();
        }
    });
    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, reply.get(), [&] {
        refused = true;
        reply->abort();
    });
    budget.start(kBudgetMs);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // not end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    budget.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP status the attribute converts to 0, which the range check rejects.
    if (refused || reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        co_return ArticleVisualMetadata{};
    // Picks up bytes the readyRead handler has not taken; they skipped its limit, so the size is
    // checked once more.
    body += reply->readAll();
    if (body.size() > kMaxBodyBytes)
        co_return ArticleVisualMetadata{};
    const auto text = decodeBody(body, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (!text)
        co_return ArticleVisualMetadata{};
    co_return parseArticleVisualMetadata(*text, page);
}

} // namespace korvel
