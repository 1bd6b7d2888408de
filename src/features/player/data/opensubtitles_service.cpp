/*
 * Talks to the subtitle REST API and turns its answers into search hits, download links and
 * decoded text. The public methods copy what a request needs into a Call and pass it to a
 * coroutine, which builds the request, awaits exchangeSubtitleHttp and throws on any status but
 * 200. Searching and asking for a link send the API key; downloading the file does not. The body
 * then goes through the bounded JSON reader or the charset rules of decodeSubtitleText.
 */
#include "features/player/data/opensubtitles_service.h"

#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "features/player/data/opensubtitles_transfer.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QUrlQuery>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Passed by value, so a suspended coroutine keeps its own key, endpoint and timers even after the
// service is gone. The network manager is only borrowed and must outlive the request.
struct Call {
    QNetworkAccessManager* client;
    std::shared_ptr<TimerSource> timers;
    OpenSubtitlesEndpoint endpoint;
    QString apiKey;
};

QNetworkRequest apiRequest(const Call& call, const QString& path, const QUrlQuery& query = {})
{
    // setPath replaces the path of the host's URL, so a prefix such as /proxy in apiHost would be
    // lost.
    QUrl url = call.endpoint.apiHost;
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!isPermittedSubtitleUrl(url))
        throw OpenSubtitlesError(u"OpenSubtitles: the API host must use HTTPS"_s);
    QNetworkRequest request(url);
    // The key stays with the API host: a redirect is an answer, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Api-Key", call.apiKey.toUtf8());
    request.setRawHeader("User-Agent", call.endpoint.userAgent.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    return request;
}

SubtitleHttpLimits apiLimits()
{
    SubtitleHttpLimits limits;
    limits.maxBodyBytes = OpenSubtitlesService::maxApiAnswerBytes;
    limits.timeLimit = OpenSubtitlesService::requestTimeout;
    // The bodies of failed answers are read too, because the callers quote them in their errors.
    limits.readsOtherAnswers = true;
    limits.tooLarge = u"OpenSubtitles: the answer is too large"_s;
    // Left open on purpose: the transfer adds the declared size, as in "too large (5000000
    // bytes)".
    limits.declaredTooLarge = u"OpenSubtitles: the answer is too large ("_s;
    return limits;
}

Json answerObject(const QByteArray& body)
{
    return JsonFields::requireObject(parseBoundedJson(body, {OpenSubtitlesService::maxApiAnswerBytes, 64}),
                                     u"The answer"_s);
}

QCoro::Task<QList<SubtitleResult>> search(Call call, QString query, QString languages)
{
    QUrlQuery parameters;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, which many servers read as
    // a space. "C+" goes in as "C%2B".
    parameters.addQueryItem(u"query"_s, QString::fromLatin1(QUrl::toPercentEncoding(query)));
    parameters.addQueryItem(u"languages"_s, QString::fromLatin1(QUrl::toPercentEncoding(languages)));
    parameters.addQueryItem(u"type"_s, u"movie"_s);
    const QNetworkRequest request = apiRequest(call, u"/api/v1/subtitles"_s, parameters);
    // Named, not temporaries: GCC 12 mishandles temporaries in coroutine calls.
    QByteArray verb("GET");
    auto exchange = exchangeSubtitleHttp(*call.client, *call.timers, request, std::move(verb), QByteArray(), apiLimits());
    const SubtitleHttpAnswer answer = co_await std::move(exchange);
    // Redirects land here as well, since apiRequest does not let them be followed.
    if (answer.status != 200)
        throw OpenSubtitlesError(u"OpenSubtitles search failed ("_s + QString::number(answer.status) + u"): "_s
                                 + QString::fromUtf8(answer.body));
    co_return OpenSubtitlesService::parseSearchAnswer(answer.body, languages);
}

QCoro::Task<QString> downloadLink(Call call, qint64 fileId)
{
    const QNetworkRequest request = apiRequest(call, u"/api/v1/download"_s);
    Json member;
    member["file_id"] = fileId;
    QByteArray body = QByteArray::fromStdString(member.dump());
    QByteArray verb("POST");
    auto exchange = exchangeSubtitleHttp(*call.client, *call.timers, request, std::move(verb), std::move(body), apiLimits());
    const SubtitleHttpAnswer answer = co_await std::move(exchange);
    if (answer.status != 200)
        throw OpenSubtitlesError(u"OpenSubtitles download failed ("_s + QString::number(answer.status) + u"): "_s
                                 + QString::fromUtf8(answer.body));
    // A 200 answer may still carry no link, which is reported as an error of its own rather than
    // as an empty link.
    const std::optional<QString> link = JsonFields::optionalText(answerObject(answer.body), "link");
    if (!link)
        throw OpenSubtitlesError(u"OpenSubtitles: no download link in response"_s);
    co_return *link;
}

QCoro::Task<QString> download(Call call, QString link)
{
    const QUrl url(link, QUrl::StrictMode);
    // The link comes out of an answer, so it is held to the same rule as the API host before
    // anything is sent to it.
    if (!url.isValid() || !isPermittedSubtitleUrl(url))
        throw OpenSubtitlesError(u"OpenSubtitles: the download link is not an HTTPS address"_s);
    // A plain request: nothing of the API's headers goes to the link.
    QNetworkRequest request(url);
    // Redirects are followed here, unlike in API calls, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    SubtitleHttpLimits limits;
    limits.maxBodyBytes = OpenSubtitlesService::maxSubtitleBytes;
    limits.timeLimit = OpenSubtitlesService::downloadTimeout;
    // Each part received starts these 30 seconds again, so a slow download may take longer in
    // total as long as it does not fall silent for that long.
    limits.gapLimit = OpenSubtitlesService::downloadTimeout;
    limits.tooLarge = u"Subtitle file is too large"_s;
    limits.declaredTooLarge = u"Subtitle file is too large ("_s;
    QByteArray verb("GET");
    auto exchange = exchangeSubtitleHttp(*call.client, *call.timers, request, std::move(verb), QByteArray(), std::move(limits));
    const SubtitleHttpAnswer answer = co_await std::move(exchange);
    if (answer.status != 200)
        throw OpenSubtitlesError(u"Failed to download subtitle content ("_s + QString::number(answer.status) + u")"_s);
    co_return decodeSubtitleText(answer.body, answer.contentType);
}

// Takes the first charset parameter, whatever the case of its name, and strips quotes: text/plain;
// Charset="utf-8" gives utf-8. The value keeps its own case.
std::optional<QString> charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (parameter.toLower().startsWith("charset="))
            return QString::fromLatin1(parameter.mid(8).trimmed()).remove(u'"');
    }
    return std::nullopt;
}

QString decodeStrictly(const QByteArray& bytes, QStringConverter::Encoding encoding, const QString& name)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // The result must be a QString, not auto: the decoder converts lazily, and hasError means
    // something only after the conversion has run.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw OpenSubtitlesError(u"The subtitle file is not valid "_s + name);
    return text;
}

} // namespace

QString openSubtitlesUserAgent(const BrandConfig& brand) { return brand.displayName() + u" v1.0"_s; }

const QUrl& openSubtitlesDefaultHost()
{
    static const QUrl host(u"https://api.opensubtitles.com"_s);
    return host;
}

bool isPermittedSubtitleUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (url.host().isEmpty())
        return false;
    if (scheme == u"https"_s)
        return true;
    return scheme == u"http"_s && QHostAddress(url.host()).isLoopback();
}

OpenSubtitlesService::OpenSubtitlesService(QString apiKey, QNetworkAccessManager& client,
                                           std::shared_ptr<TimerSource> timers, OpenSubtitlesEndpoint endpoint)
    : m_apiKey(std::move(apiKey))
    , m_client(client)
    , m_timers(std::move(timers))
    , m_endpoint(std::move(endpoint))
{
}

QCoro::Task<QList<SubtitleResult>> OpenSubtitlesService::searchSubtitles(QString query, QString languages) const
{
    return search({&m_client, m_timers, m_endpoint, m_apiKey}, std::move(query), std::move(languages));
}

QCoro::Task<QString> OpenSubtitlesService::getDownloadLink(qint64 fileId) const
{
    return downloadLink({&m_client, m_timers, m_endpoint, m_apiKey}, fileId);
}

QCoro::Task<QString> OpenSubtitlesService::downloadSubtitleContent(QString link) const
{
    // The key is left empty here, so the download coroutine has none to send.
    return download({&m_client, m_timers, m_endpoint, {}}, std::move(link));
}

// Gives at most one result per entry, taken from the first of its files. Entries without
// attributes, files or a file id are skipped, so the list can be shorter than the answer's data. A
// missing language falls back to the languages asked for, so a search for "en,de" can show that
// whole text.
QList<SubtitleResult> OpenSubtitlesService::parseSearchAnswer(const QByteArray& body, const QString& languages)
{
    const Json answer = answerObject(body);
    QList<SubtitleResult> results;
    for (const Json& entry : JsonFields::arrayOrEmpty(answer, "data")) {
        const Json* attributes = JsonFields::optionalObject(entry, "attributes");
        if (!attributes)
            continue;
        const Json& files = JsonFields::arrayOrEmpty(*attributes, "files");
        if (files.empty())
            continue;
        const Json& file = JsonFields::requireObject(files.front(), u"files[0]"_s);
        const std::optional<qint64> fileId = JsonFields::optionalInteger(file, "file_id");
        if (!fileId)
            continue;
        results.append({*fileId, JsonFields::textOr(*attributes, "language", languages),
                        JsonFields::textOr(file, "file_name", u"subtitle"_s),
                        JsonFields::optionalInteger(*attributes, "download_count")});
    }
    return results;
}

// A charset that QStringConverter does not know, such as windows-1252, counts as not named and
// falls through to the later rules. There a lone byte E9 is invalid UTF-8, so the whole file is
// read as Latin-1 and the byte becomes é.
QString decodeSubtitleText(const QByteArray& bytes, const QByteArray& contentType)
{
    const std::optional<QString> charset = charsetOf(contentType);
    const std::optional<QStringConverter::Encoding> named =
        charset ? QStringConverter::encodingForName(charset->toLatin1().constData()) : std::nullopt;
    if (named)
        return decodeStrictly(bytes, *named, *charset);
    if (contentType.trimmed().toLower().startsWith("application/json"))
        return decodeStrictly(bytes, QStringConverter::Utf8, u"UTF-8"_s);
    // Files sent without a charset are mostly UTF-8: read as Latin-1 they
    // would come out double-encoded.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Cannot fail, as every byte is a Latin-1 character, so this has to be the last attempt.
    return QString::fromLatin1(bytes);
}

QCoro::Task<std::optional<QString>> readOpenSubtitlesApiKey(std::shared_ptr<PreferenceStore> preferences,
                                                            std::shared_ptr<CredentialStore> credentials)
{
    auto reading = credentials->read(openSubtitlesApiKeyName);
    const std::optional<QString> key = co_await std::move(reading);
    if (!key || key->isEmpty())
        co_return std::nullopt;
    // The move is a side step: without preferences it is skipped, and if it fails the key is still
    // returned and only a warning is logged.
    if (preferences && preferences->containsKey(openSubtitlesApiKeyName)) {
        auto moving = caught(credentials->writeVerified(openSubtitlesApiKeyName, *key));
        const auto moved = co_await std::move(moving);
        if (moved.isFailure())
            appLogger().warning(u"OpenSubtitles API key stays in preferences: "_s + errorText(moved.exceptionOrNull()));
    }
    co_return key;
}

} // namespace korvel
