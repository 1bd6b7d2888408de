/*
 * Turns typed text into suggestions with one HTTP GET and hands fetch errors back as values.
 * getSuggestions trims the text and runs fetchSuggestions inside runCatching; fetchSuggestions
 * builds the request, awaits the size- and time-limited answer and passes a 200 body to
 * parseAnswer. Both of these throw on bad input, and getSuggestions logs the caught error and
 * wraps it in a failed Result. The service keeps the network manager by reference, so the manager
 * must outlive it and any running request.
 */
#include "features/youtube_search/data/youtube_suggest_service.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/network/bounded_http_get.h"
#include "core/utils/bounded_json.h"

#include <QUrlQuery>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// An entry that is no string is kept as its JSON text, so the number 7 becomes "7";
// get<std::string>() would throw on it and lose the whole answer.
QString jsonTextForm(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QCoro::Task<QStringList> fetchSuggestions(QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers,
                                          QUrl origin, QString text) {
    QUrl url = origin;
    url.setPath(u"/complete/search"_s);
    QUrlQuery query;
    query.addQueryItem(u"client"_s, u"firefox"_s);
    query.addQueryItem(u"ds"_s, u"yt"_s);
    // Encoded beforehand because QUrlQuery leaves a literal "+" alone, which servers commonly read
    // as a space: "a+b" goes out as "a%2Bb".
    query.addQueryItem(u"q"_s, QString::fromLatin1(QUrl::toPercentEncoding(text)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const BoundedHttpLimits limits{YouTubeSuggestService::kMaxAnswerBytes, YouTubeSuggestService::kTimeout,
                                   u"Suggestion request timeout"_s};
    const BoundedHttpAnswer answer = co_await boundedHttpGet(client, *timers, request, limits);
    if (answer.status != 200)
        throw PlainException(u"HTTP "_s + QString::number(answer.status) + u": "_s + answer.reason);
    co_return YouTubeSuggestService::parseAnswer(answer.body);
}

} // namespace

const QUrl& YouTubeSuggestService::defaultOrigin() {
    static const QUrl origin(u"https://suggestqueries-clients6.youtube.com"_s);
    return origin;
}

YouTubeSuggestService::YouTubeSuggestService(QNetworkAccessManager& client,
                                             std::shared_ptr<TimerSource> timers, QUrl origin)
    : m_client(client)
    , m_timers(std::move(timers))
    , m_origin(std::move(origin)) {}

QStringList YouTubeSuggestService::parseAnswer(const QByteArray& body) {
    // The answer is outside input: invalid UTF-8 is refused by the parser.
    const Json value = parseBoundedJson(body, {kMaxAnswerBytes, 32});
    if (!value.is_array())
        throw PlainException(u"The suggestion answer is not a JSON array"_s);
    QStringList suggestions;
    // An array without a list in second place means no suggestions, not an error. The body
    // ["cat",["cats","cat toys"]] yields "cats" and "cat toys".
    if (value.size() < 2 || !value[1].is_array())
        return suggestions;
    for (const Json& entry : value[1]) {
        const QString text = jsonTextForm(entry);
        if (!text.isEmpty())
            suggestions.append(text);
    }
    return suggestions;
}

QCoro::Task<Result<QStringList>> YouTubeSuggestService::getSuggestions(QString text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return Result<QStringList>::success({});
    QNetworkAccessManager* client = &m_client;
    auto pending = runCatching<QStringList>([client, timers = m_timers, origin = m_origin, trimmed]() {
        // The captures are copied into by-value parameters that live in the coroutine's own frame,
        // so the request does not lean on this lambda or on the service's members while suspended.
        return fetchSuggestions(*client, timers, origin, trimmed);
    });
    Result<QStringList> result = co_await std::move(pending);
    if (result.isSuccess())
        co_return result;
    const QString reason = errorText(result.exceptionOrNull());
    appLogger().warning(u"[YouTube Suggest] Failed to fetch suggestions: "_s + reason);
    co_return Result<QStringList>::failure(PlainException(u"Failed to fetch suggestions: "_s + reason));
}

} // namespace korvel
