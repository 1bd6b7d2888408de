#include "features/browser/domain/web_view_media_extension_service.h"

#include "core/utils/bounded_json.h"
#include "features/browser/domain/browser_media_agent_policy.h"
#include "features/browser/domain/browser_page_scripts.h"

namespace korvel {

namespace {

constexpr JsonLimits statusLimits{WebViewMediaExtensionService::maxStatusBytes, 64};

// Opens a function that returns false off the agent's pages: the account
// pages of Google, and any page whose host and path name a login, except
// on YouTube. The query does not count.
QString pageGate(const SiteDomains& domains) {
    return QStringLiteral(
               "const host = location.hostname.toLowerCase();\n"
               "const path = location.pathname.toLowerCase();\n"
               "const youtube = host === %1 || host.endsWith('.' + %1);\n"
               "if (!youtube && (host === %2 || host === %3 || (host + path).includes('login'))) return false;\n")
        .arg(scriptLiteral(domains.youtube.toLower()), scriptLiteral(domains.googleAccounts.toLower()),
             scriptLiteral(domains.googleAccountManagement.toLower()));
}

QString policyJson() {
    return QString::fromStdString(BrowserMediaAgentPolicy{}.adapterFlags().dump());
}

} // namespace

QString WebViewMediaExtensionService::hostActivationScript(const QString& bridgeToken, const SiteDomains& domains) {
    return QStringLiteral("(function () {\n") + pageGate(domains) +
           QStringLiteral(
               "if (window.__dunvaleMediaHostActive) return true;\n"
               "window.__dunvaleMediaHostActive = true;\n"
               "const token = %1;\n"
               // A page's first seconds are no gesture: the clock starts before time.
               "let gesture = -Infinity;\n"
               // Every key and pointer event of the page would cross into this
               // world to reach a listener here, so the clock runs only once the
               // agent shows something a person can press; a gated request that
               // comes before then finds no gesture.
               "const stamp = (e) => {\n"
               "  if (e.isTrusted && (e.type === 'pointerdown' || e.key === 'Enter' || e.key === ' ')) gesture = performance.now();\n"
               "};\n"
               "let watching = false;\n"
               "document.addEventListener('__dunvale_media_agent_offer', () => {\n"
               "  if (watching) return;\n"
               "  watching = true;\n"
               "  document.addEventListener('pointerdown', stamp, true);\n"
               "  document.addEventListener('keydown', stamp, true);\n"
               "});\n"
               "let bridge = null;\n"
               "const waiting = [];\n"
               "new QWebChannel(qt.webChannelTransport, (channel) => {\n"
               "  bridge = channel.objects.korvelPageBridge;\n"
               "  waiting.splice(0).forEach((call) => call());\n"
               "});\n"
               "const send = (handler, text) => {\n"
               "  const call = () => bridge[handler](text);\n"
               "  if (bridge) call(); else waiting.push(call);\n"
               "};\n"
               "const read = (detail, longest) => {\n"
               "  if (typeof detail !== 'string' || detail.length < 1 || detail.length > longest) return null;\n"
               "  try {\n"
               "    const value = JSON.parse(detail);\n"
               "    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;\n"
               "  } catch (error) { return null; }\n"
               "};\n"
               "document.addEventListener('__korvel_inapp_download_request', (e) => {\n"
               "  const message = read(e.detail, %2);\n"
               "  if (!message) return;\n"
               "  if (message.type !== 'resolve-platform-catalog' && performance.now() - gesture > %4) return;\n"
               "  message.bridgeToken = token;\n"
               "  send('KorvelExtensionDownload', JSON.stringify(message));\n"
               "});\n"
               "document.addEventListener('__dunvale_media_agent_catalog_status', (e) => {\n"
               "  const status = read(e.detail, %3);\n"
               "  if (!status) return;\n"
               "  status.bridgeToken = token;\n"
               "  send('KorvelMediaAgentStatus', JSON.stringify(status));\n"
               "});\n"
               "const ready = () => document.dispatchEvent(new CustomEvent('__dunvale_media_host_ready'));\n"
               "document.addEventListener('__dunvale_media_host_request', ready);\n"
               "ready();\n"
               "return true;\n"
               "})()")
               .arg(scriptLiteral(bridgeToken))
               .arg(maxRequestCharacters)
               .arg(maxStatusBytes)
               .arg(gestureWindowMs);
}

QString WebViewMediaExtensionService::hostPageScript(const SiteDomains& domains) {
    return QStringLiteral("(function () {\n") + pageGate(domains) +
           QStringLiteral(
               "const policy = Object.freeze(%1);\n"
               "const defaults = Object.freeze({});\n"
               "if (document.documentElement)\n"
               "  document.documentElement.setAttribute('data-dunvale-download-defaults', JSON.stringify(defaults));\n"
               "for (const [name, value] of [['__dunvaleMediaAdapterPolicy', policy], ['__dunvaleDownloadDefaults', defaults]]) {\n"
               "  try { Object.defineProperty(window, name, {value, writable: false, configurable: false}); } catch (e) {}\n"
               "}\n"
               "return true;\n"
               "})()")
               .arg(policyJson());
}

std::optional<WebViewMediaAgentCatalogStatus>
WebViewMediaExtensionService::parseCatalogStatus(const QString& message, const std::optional<QString>& bridgeToken) {
    const JsonReading reading = readBoundedJson(message.toUtf8(), statusLimits);
    if (!reading)
        return std::nullopt;
    return parseCatalogStatus(reading.value, bridgeToken);
}

std::optional<WebViewMediaAgentCatalogStatus>
WebViewMediaExtensionService::parseCatalogStatus(const Json& message, const std::optional<QString>& bridgeToken) {
    if (!message.is_object() || message.dump().size() > size_t(maxStatusBytes))
        return std::nullopt;
    for (const auto& [key, value] : message.items()) {
        if (key != "version" && key != "count" && key != "pageUrl" && key != "bridgeToken")
            return std::nullopt;
    }
    const auto token = message.find("bridgeToken");
    if (!bridgeToken || token == message.end() || !token->is_string() || jsonString(*token) != *bridgeToken)
        return std::nullopt;
    const auto version = message.find("version");
    if (version == message.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1)
        return std::nullopt;
    const auto count = message.find("count");
    if (count == message.end() || !count->is_number_integer() || count->get<std::int64_t>() < 0 ||
        count->get<std::int64_t>() > maxStatusCount)
        return std::nullopt;
    const auto page = message.find("pageUrl");
    if (page != message.end() && !page->is_string())
        return std::nullopt;
    const QUrl url(page == message.end() ? QString() : jsonString(*page), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    return WebViewMediaAgentCatalogStatus{int(count->get<std::int64_t>()), url.adjusted(QUrl::RemoveFragment)};
}

} // namespace korvel
