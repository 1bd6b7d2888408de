#include "features/browser/presentation/browser_page_bridge.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/bounded_json.h"
#include "features/browser/domain/web_view_extension_download_service.h"
#include "features/browser/domain/web_view_media_extension_service.h"
#include "features/browser/presentation/app_web_view_controller.h"
#include "features/browser/presentation/browser_page_agent_host.h"

#include <stdexcept>

namespace korvel {

namespace {

constexpr std::chrono::seconds answerBound{3};

QString requestIdOf(const Json& message) {
    const auto id = message.find("requestId");
    return id != message.end() && id->is_string() ? jsonString(*id) : QString();
}

} // namespace

BrowserPageBridge::BrowserPageBridge(AppWebViewController* controller,
                                     std::shared_ptr<WebViewExtensionDownloadService> catalogs,
                                     BrowserPageAgentHost& host, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_catalogs(std::move(catalogs))
    , m_host(host) {
    if (!m_controller || !m_catalogs)
        throw std::invalid_argument("BrowserPageBridge: the web view and the catalog service are required");
}

void BrowserPageBridge::KorvelExtensionDownload(const QString& message) {
    if (!m_controller)
        return;
    const std::optional<QString> page = m_controller->currentUrl();
    const JsonReading reading =
        message.size() > WebViewExtensionDownloadService::maxRequestCharacters
            ? JsonReading{Json(), JsonRefusal::tooLarge}
            : readBoundedJson(message.toUtf8(), {WebViewExtensionDownloadService::maxRequestCharacters * 4,
                                                 WebViewExtensionDownloadService::maxRequestDepth});
    if (!reading || !reading.value.is_object()) {
        answer(WebViewExtensionDownloadService::refusal({}, QStringLiteral("request_invalid")));
        return;
    }
    const Json& request = reading.value;
    const auto type = request.find("type");
    const QString kind = type != request.end() && type->is_string() ? jsonString(*type) : QString();
    if (kind == u"open-download-options") {
        const auto token = request.find("bridgeToken");
        if (token != request.end() && token->is_string() && jsonString(*token) == m_controller->mediaBridgeToken())
            m_host.openDownloadOptions();
        return;
    }
    if (kind != u"resolve-platform-catalog") {
        appLogger().warning(QStringLiteral("[Browser] Page download request refused: retired"));
        answer(WebViewExtensionDownloadService::refusal(requestIdOf(request), QStringLiteral("request_type_invalid")));
        return;
    }
    const QString key = page ? m_catalogs->canonicalBoundPage(*page).value_or(*page) : QString();
    auto flight = m_flights.find(key);
    if (flight != m_flights.end()) {
        flight->append(requestIdOf(request));
        return;
    }
    m_flights.insert(key, {});
    m_host.catalogRequested();
    detach(resolveCatalog(key, request, page.value_or(QString())), this);
}

QCoro::Task<> BrowserPageBridge::resolveCatalog(QString key, Json message, QString page) {
    const Lifetime life(this);
    const std::shared_ptr<WebViewExtensionDownloadService> catalogs = m_catalogs;
    auto handling = catalogs->handle(std::move(message), page.isEmpty() ? std::nullopt : std::optional(page),
                                     m_controller->mediaBridgeToken(), m_host.newestGvsPoToken(page));
    Json answered = co_await std::move(handling);
    if (!life)
        co_return;
    const QStringList waiting = m_flights.take(key);
    if (answered["ok"] == true)
        m_host.catalogResolved(answered["value"]);
    answer(answered);
    // The repeats get the same answer under their own ids, in one script:
    // a burst of them costs the loop one run, not one per repeat.
    if (!waiting.isEmpty())
        run(WebViewExtensionDownloadService::resultScript(answered, waiting));
}

void BrowserPageBridge::KorvelMediaAgentStatus(const QString& message) {
    if (!m_controller)
        return;
    const auto status = WebViewMediaExtensionService::parseCatalogStatus(message, m_controller->mediaBridgeToken());
    const std::optional<QString> page = m_controller->currentUrl();
    if (!status || !page || status->pageUrl != QUrl(*page).adjusted(QUrl::RemoveFragment))
        return;
    m_host.agentReported(status->count);
}

void BrowserPageBridge::answer(const Json& answered) {
    run(WebViewExtensionDownloadService::resultScript(answered));
}

void BrowserPageBridge::run(const QString& script) {
    if (m_controller)
        detach(m_controller->runJavaScriptReturningResult(script, answerBound,
                                                          AppWebViewController::ScriptWorld::application),
               this);
}

} // namespace korvel
