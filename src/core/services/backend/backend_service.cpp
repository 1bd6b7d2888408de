/*
 * Turns the application's calls to its backend into requests and hands the outcomes back as Result
 * values. Most methods build a body or query first and then pass catching an action that owns
 * copies of what it needs, the shared client included, so the request does not depend on the
 * service object. Telemetry calls ask the consent before anything is built, and diagnostic logs,
 * stack traces and error messages go through the scrubber before they enter a body. The helpers at
 * the top supply routes, parsers and request marks.
 */
#include "core/services/backend/backend_service.h"

#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/network/backend_client.h"
#include "core/utils/json_fields.h"
#include "core/services/backend/telemetry_consent.h"

#include <QSysInfo>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// The marks travel as metadata keys beside the request. A false flag leaves its key out instead of
// storing false.
RequestOptions marked(bool suppressed, bool crashPipeline = false)
{
    RequestOptions options;
    if (suppressed)
        options.metadata["_suppressBackendErrorReport"] = true;
    if (crashPipeline)
        options.metadata["_sentryInternal"] = true;
    return options;
}

// The action makes its request inside runCatching, so an exception thrown while the request is
// still being put together, such as one from ticketPath, also ends as a failed result.
template <class T> QCoro::Task<Result<T>> catching(std::function<QCoro::Task<T>()> action)
{
    return runCatching<T>(std::move(action));
}

// The ticket's route: the id as one path segment, so "/", "?" or ".." in it reach no other route.
QString ticketPath(const QString& ticketId)
{
    // An empty id would leave "/tickets/", which names no ticket. The callers build the route
    // inside their action, so this throw reaches them as a failed result.
    if (ticketId.isEmpty())
        throw std::invalid_argument("a ticket route needs the ticket's id");
    // The dot is listed because percent-encoding leaves it alone by default: "../x?" becomes
    // "%2E%2E%2Fx%3F" and stays a single segment.
    return u"/tickets/"_s + QString::fromLatin1(QUrl::toPercentEncoding(ticketId, {}, "."));
}

// An assistant session's route, with its id as one path segment in the same way.
QString sessionPath(const QString& sessionId)
{
    if (sessionId.isEmpty())
        throw std::invalid_argument("an assistant session route needs the session's id");
    return u"/assistant/sessions/"_s + QString::fromLatin1(QUrl::toPercentEncoding(sessionId, {}, "."));
}

template <class T> BackendClient::Parse<QList<T>> listOf()
{
    return [](const Json& data) { return listFromJson<T>(data); };
}

template <class T> BackendClient::Parse<T> recordOf()
{
    return [](const Json& data) { return T::fromJson(data); };
}

// GETs the list of T at a fixed route.
template <class T> QCoro::Task<Result<QList<T>>> listAt(std::shared_ptr<BackendClient> client, QString path)
{
    return catching<QList<T>>(
        [client = std::move(client), path] { return client->get<QList<T>>(path, listOf<T>()); });
}

// POSTs `body` and reads one T back. The route is made inside the catch, so an
// id that makes no route is a failed result like any other.
template <class T>
QCoro::Task<Result<T>> postForRecord(std::shared_ptr<BackendClient> client, std::function<QString()> route,
                                     Json body)
{
    return catching<T>([client = std::move(client), route = std::move(route), body] {
        return client->post<T>(route(), body, recordOf<T>());
    });
}

// Parser for posts whose answer does not matter: whatever JSON comes back counts as true, so only
// a failed request gives another outcome.
bool nothing(const Json&)
{
    return true;
}

// The length counts UTF-16 units, as QString does. A limit of 20 keeps the first 20 of 23 units
// and returns a shorter text unchanged.
QString cut(const QString& text, int length)
{
    return text.size() > length ? text.left(length) : text;
}

} // namespace

BackendFacts BackendFacts::current()
{
    // The values are matched by position, so their order has to follow BackendFacts; several are
    // texts, and a swap among those would still compile.
    return {BrandConfig::current().id(), AppConstants::version(), AppConstants::buildNumber(),
            QSysInfo::prettyProductName(), std::make_shared<SystemClock>()};
}

// The consent is kept as a shared object and asked on each telemetry call, so a change of the
// user's choice counts from the next call on.
BackendService::BackendService(std::shared_ptr<BackendClient> client, std::shared_ptr<TelemetryConsent> consent,
                               BackendFacts facts, DiagnosticScrubber scrubber)
    : m_client(std::move(client))
    , m_consent(std::move(consent))
    , m_facts(std::move(facts))
    , m_scrubber(std::move(scrubber))
{
}

QCoro::Task<Result<UpdateCheckResponse>> BackendService::checkUpdate(QString version)
{
    // The version comes from the caller and not from m_facts.appVersion, while platform and brand
    // are taken from the facts and the channel is fixed.
    const QueryMap query{{u"platform"_s, m_facts.os},
                         {u"version"_s, version},
                         {u"channel"_s, u"stable"_s},
                         {u"brand"_s, m_facts.brand}};
    return catching<UpdateCheckResponse>([client = m_client, query] {
        return client->get<UpdateCheckResponse>(u"/updates/check"_s, recordOf<UpdateCheckResponse>(), query,
                                                marked(true));
    });
}

QCoro::Task<Result<QList<AnnouncementResponse>>> BackendService::getAnnouncements()
{
    // listAt sends no request marks, so failures of these plain lists are not marked as suppressed
    // the way those of checkUpdate are.
    return listAt<AnnouncementResponse>(m_client, u"/announcements"_s);
}

QCoro::Task<Result<QList<FeatureFlagResponse>>> BackendService::getFlags()
{
    return listAt<FeatureFlagResponse>(m_client, u"/config/flags"_s);
}

QCoro::Task<Result<QList<RemoteConfigResponse>>> BackendService::getRemoteConfig()
{
    return listAt<RemoteConfigResponse>(m_client, u"/config/remote"_s);
}

QCoro::Task<Result<Json>> BackendService::getIncidentFeedRaw()
{
    const QueryMap query{{u"brand"_s, m_facts.brand}};
    return catching<Json>([client = m_client, query] {
        BackendClient::Parse<Json> parse = [](const Json& data) {
            // Only the outer shape is checked here: the answer has to be an object, and its fields
            // are handed on as raw JSON for the caller to read.
            return JsonFields::requireObject(data, "incident feed");
        };
        return client->getPublic<Json>(parse, query);
    });
}

QCoro::Task<Result<bool>> BackendService::trackEvents(QList<Json> events)
{
    // Either consent is enough to send events. With neither, the result is a success holding
    // false, which lets a caller tell "not sent" from a failed request.
    if (!m_consent->usageEnabled() && !m_consent->crashReportsEnabled())
        return catching<bool>([]() -> QCoro::Task<bool> { co_return false; });
    // Starts as an array so that an empty event list is sent as [] and not as null.
    Json scrubbed = Json::array();
    for (const Json& event : events) {
        Json clean = m_scrubber.scrubMap(event);
        // event_data is JSON inside a string, so it is scrubbed as a structure of its own and
        // replaces what scrubMap left there. It is read from the original event; an event that is
        // not an object yields end() and skips this step.
        const auto data = event.is_object() ? event.find("event_data") : event.end();
        if (data != event.end() && data->is_string() && !data->get_ref<const std::string&>().empty())
            clean["event_data"] = toStdString(m_scrubber.scrubStructuredJson(jsonString(*data)));
        scrubbed.push_back(std::move(clean));
    }
    Json body{{"events", std::move(scrubbed)}};
    return catching<bool>([client = m_client, body] {
        return client->post<bool>(u"/analytics/events"_s, body, nothing, marked(true));
    });
}

QCoro::Task<Result<bool>> BackendService::submitDownloadError(DownloadErrorReport report)
{
    // Usage consent does not count here, unlike in trackEvents. Without consent to crash reports
    // the answer is a successful false and no request is made.
    if (!m_consent->crashReportsEnabled())
        return catching<bool>([]() -> QCoro::Task<bool> { co_return false; });
    // The address of a failed download never leaves the machine.
    Json body{{"url", ""},
              {"platform", toStdString(report.platform)},
              {"error_code", toStdString(report.errorCode)},
              {"error_phase", toStdString(report.errorPhase)},
              {"error_message", toStdString(m_scrubber.scrubString(report.errorMessage))}};
    // Empty metadata leaves the key out of the body instead of sending an empty text.
    if (!report.metadata.isEmpty())
        body["metadata"] = toStdString(m_scrubber.scrubStructuredJson(report.metadata));
    return catching<bool>([client = m_client, body] {
        return client->post<bool>(u"/analytics/download-errors"_s, body, nothing, marked(true));
    });
}

// Builds the body without sending it. Values missing from the report fall back to the facts, and
// optional parts that are absent or empty leave their key out. Each kind of text has its own
// scrubber call: plain strings, structured JSON and the diagnostic log.
Json BackendService::crashPayload(const CrashReportRequest& report) const
{
    Json body = Json::object();
    body["stack_trace"] = toStdString(m_scrubber.scrubString(report.stackTrace));
    if (report.errorMessage)
        body["error_message"] = toStdString(m_scrubber.scrubString(*report.errorMessage));
    body["app_version"] = toStdString(report.appVersion.value_or(m_facts.appVersion));
    body["kind"] = toStdString(report.kind.value_or(QString::fromLatin1(kAppCrashKind)));
    // The fallback applies only when the report has no build at all. A build of blanks is trimmed
    // to nothing and drops the key; it is not replaced by the build number of the facts.
    const QString build = cut(report.build.value_or(m_facts.buildNumber).trimmed(), 20);
    if (!build.isEmpty())
        body["build"] = toStdString(build);
    const QDateTime crashedAt = report.crashedAt.value_or(toUtcDateTime(m_facts.clock->now()));
    // Converted to UTC before formatting, so a crash at 12:00 with an offset of +02:00 is sent as
    // 10:00:00.000Z.
    body["crashed_at"] = toStdString(crashedAt.toUTC().toString(Qt::ISODateWithMs));
    // The signature is cut to 500 units and the OS version below to 50, so overlong values lose
    // their end rather than the report being dropped.
    if (report.nativeSignature && !report.nativeSignature->isEmpty())
        body["native_signature"] = toStdString(cut(*report.nativeSignature, 500));
    body["os"] = toStdString(m_facts.os);
    body["os_version"] = toStdString(cut(m_facts.osVersion, 50));
    body["severity"] = toStdString(report.severity);
    if (report.metadata && !report.metadata->isEmpty())
        body["metadata"] = toStdString(m_scrubber.scrubStructuredJson(*report.metadata));
    if (report.diagnosticLog && !report.diagnosticLog->isEmpty())
        body["diagnostic_log"] = toStdString(m_scrubber.scrubDiagnosticLog(*report.diagnosticLog));
    return body;
}

QCoro::Task<Result<CrashResponse>> BackendService::submitCrash(CrashReportRequest report)
{
    // A report that the user chose to send goes out even when the general consent is off. A
    // refusal is a failure here and not false, because there is no CrashResponse to return.
    if (!report.userChoice && !m_consent->crashReportsEnabled())
        co_return Result<CrashResponse>::failure(PlainException(QString::fromLatin1(kDiagnosticTelemetryDisabled)));
    const Json body = crashPayload(report);
    auto sent = catching<CrashResponse>([client = m_client, body] {
        // Marked as part of the crash pipeline but not as suppressed, the reverse of the other
        // telemetry posts.
        return client->post<CrashResponse>(u"/crashes"_s, body, recordOf<CrashResponse>(), marked(false, true));
    });
    co_return co_await std::move(sent);
}

QCoro::Task<Result<QList<CrashStatusItem>>> BackendService::getCrashStatus(QStringList crashIds)
{
    if (!m_consent->crashReportsEnabled())
        co_return Result<QList<CrashStatusItem>>::failure(
            PlainException(QString::fromLatin1(kDiagnosticTelemetryDisabled)));
    Json ids = Json::array();
    // At most 50 ids go into one request: of 60 given, the last 10 are dropped without notice, so
    // a caller with more has to ask in portions.
    for (const QString& id : crashIds.mid(0, 50))
        ids.push_back(toStdString(id));
    Json body{{"crash_ids", std::move(ids)}};
    auto sent = catching<QList<CrashStatusItem>>([client = m_client, body] {
        BackendClient::Parse<QList<CrashStatusItem>> parse = &CrashStatusItem::listFromJson;
        return client->post<QList<CrashStatusItem>>(u"/crashes/status"_s, body, parse, marked(true));
    });
    co_return co_await std::move(sent);
}

// The caller decides whether a failure is marked as suppressed.
QCoro::Task<Result<QList<TicketListResponse>>> BackendService::listTickets(bool suppressTransportErrorReport)
{
    return catching<QList<TicketListResponse>>([client = m_client, suppressTransportErrorReport] {
        return client->get<QList<TicketListResponse>>(u"/tickets"_s, listOf<TicketListResponse>(), {},
                                                      marked(suppressTransportErrorReport));
    });
}

QCoro::Task<Result<TicketResponse>> BackendService::getTicket(QString ticketId, bool suppressTransportErrorReport)
{
    return catching<TicketResponse>([client = m_client, ticketId, suppressTransportErrorReport] {
        // The route is made inside the action, so an empty id becomes a failed result and no
        // request is sent.
        return client->get<TicketResponse>(ticketPath(ticketId), recordOf<TicketResponse>(), {},
                                           marked(suppressTransportErrorReport));
    });
}

// The four parameters are all QString and stand in alphabetical order, not in the order of the
// body, so a mixed-up call still compiles. Only the diagnostic log is scrubbed; subject, category
// and message go out as given.
QCoro::Task<Result<TicketResponse>> BackendService::createTicket(QString category, QString diagnosticLog,
                                                                 QString message, QString subject)
{
    Json body{{"subject", toStdString(subject)}, {"category", toStdString(category)}, {"message", toStdString(message)}};
    if (!diagnosticLog.isEmpty())
        body["diagnostic_log"] = toStdString(m_scrubber.scrubDiagnosticLog(diagnosticLog));
    return postForRecord<TicketResponse>(m_client, [] { return u"/tickets"_s; }, body);
}

QCoro::Task<Result<MessageResponse>> BackendService::sendTicketMessage(QString ticketId, QString content)
{
    Json body{{"content", toStdString(content)}};
    // The suffix is added after the id has been encoded, so its slash remains a separator: id
    // "a/b" gives "/tickets/a%2Fb/messages".
    return postForRecord<MessageResponse>(
        m_client, [ticketId] { return ticketPath(ticketId) + u"/messages"_s; }, body);
}

QCoro::Task<Result<QList<ConversationThreadDto>>> BackendService::getConversation()
{
    // Read once, before the request, so that all threads of one answer are parsed against the same
    // moment.
    const QDateTime now = toUtcDateTime(m_facts.clock->now());
    return catching<QList<ConversationThreadDto>>([client = m_client, now] {
        BackendClient::Parse<QList<ConversationThreadDto>> parse = [now](const Json& data) {
            return JsonLenient::objectList<ConversationThreadDto>(
                JsonFields::arrayOrEmpty(JsonFields::requireObject(data, "list answer"), "threads"),
                [&](const Json& e) { return ConversationThreadDto::fromJson(e, now); });
        };
        return client->get<QList<ConversationThreadDto>>(u"/conversation"_s, parse, {}, marked(true));
    });
}

QCoro::Task<Result<ConversationThreadDto>> BackendService::sendConversationMessage(ConversationMessageRequest message)
{
    Json body = Json::object();
    // An absent kind, card or diagnostic log leaves its key out of the body, and
    // mine_seems_different is sent only when it is true.
    if (message.kind)
        body["kind"] = toStdString(*message.kind);
    body["text"] = toStdString(clipToServerLimit(message.text, 50'000));
    if (message.card)
        body["card"] = message.card->toJson();
    if (message.diagnosticLog && !message.diagnosticLog->isEmpty())
        body["diagnostic_log"] = toStdString(m_scrubber.scrubDiagnosticLog(*message.diagnosticLog));
    if (message.mineSeemsDifferent)
        body["mine_seems_different"] = true;
    // A locale longer than 16 units is left out and not cut, since a shortened tag could mean
    // another locale. An empty one passes this test and is sent as an empty text.
    if (message.uiLocale.size() <= 16)
        body["ui_locale"] = toStdString(message.uiLocale);
    // The offset is held within 14 hours either way: 900 minutes is sent as 840, and -900 as -840.
    body["tz_offset_min"] = std::clamp(message.timeZoneOffsetMinutes, -840, 840);
    body["tz_abbr"] = toStdString(clipToServerLimit(message.timeZoneName, 16));
    const QDateTime now = toUtcDateTime(m_facts.clock->now());
    return catching<ConversationThreadDto>([client = m_client, body, now] {
        BackendClient::Parse<ConversationThreadDto> parse = [now](const Json& data) {
            return ConversationThreadDto::fromJson(JsonFields::requireObject(data, "thread"), now);
        };
        // No marks are passed here, whereas getConversation marks its request as suppressed.
        return client->post<ConversationThreadDto>(u"/conversation/messages"_s, body, parse);
    });
}

QCoro::Task<Result<bool>> BackendService::deleteConversation()
{
    // This action is a coroutine itself, because the deletion yields no value: true is returned
    // only after the wait has ended without an exception.
    return catching<bool>([client = m_client]() -> QCoro::Task<bool> {
        const QString path = u"/conversation"_s;
        auto deleting = client->deleteVoid(path);
        co_await std::move(deleting);
        co_return true;
    });
}

QCoro::Task<Result<QList<MyIdeaDto>>> BackendService::listMyIdeas()
{
    return catching<QList<MyIdeaDto>>([client = m_client] {
        // The answer has to be an object that carries its list under "ideas"; unlike the
        // conversation threads, the entries need no current time to be parsed.
        BackendClient::Parse<QList<MyIdeaDto>> parse = [](const Json& data) {
            return JsonLenient::objectList<MyIdeaDto>(
                JsonFields::arrayOrEmpty(JsonFields::requireObject(data, "list answer"), "ideas"),
                &MyIdeaDto::fromJson);
        };
        return client->get<QList<MyIdeaDto>>(u"/ideas/mine"_s, parse, {}, marked(true));
    });
}

QCoro::Task<Result<QList<SessionListResponse>>> BackendService::listAiSessions()
{
    return listAt<SessionListResponse>(m_client, u"/assistant/sessions"_s);
}

QCoro::Task<Result<SessionResponse>> BackendService::getAiSession(QString chatId)
{
    return catching<SessionResponse>([client = m_client, chatId] {
        // sessionPath runs inside the action, so an empty chatId ends as a failed result, as it
        // does for tickets.
        return client->get<SessionResponse>(sessionPath(chatId), recordOf<SessionResponse>());
    });
}

QCoro::Task<Result<SessionResponse>> BackendService::createAiSession(QString message)
{
    Json body{{"message", toStdString(message)}};
    return postForRecord<SessionResponse>(m_client, [] { return u"/assistant/sessions"_s; }, body);
}

QCoro::Task<Result<ChatResponse>> BackendService::sendAiMessage(QString chatId, QString message)
{
    Json body{{"message", toStdString(message)}};
    // The route is passed as a function and called only within the catch; building it here
    // directly would let the exception for an empty chatId escape to the caller.
    return postForRecord<ChatResponse>(
        m_client, [chatId] { return sessionPath(chatId) + u"/messages"_s; }, body);
}

// Posts to a route below the session and reads an EscalationResponse back, not a session; chatId
// and subject are both QString, so their order needs care.
QCoro::Task<Result<EscalationResponse>> BackendService::escalateSession(QString chatId, QString subject)
{
    Json body{{"subject", toStdString(subject)}};
    return postForRecord<EscalationResponse>(
        m_client, [chatId] { return sessionPath(chatId) + u"/escalate"_s; }, body);
}

} // namespace korvel
