#pragma once

#include "core/utils/json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace korvel {

class AppWebViewController;
class BrowserPageAgentHost;
class WebViewExtensionDownloadService;

// The one object a tab's page agent reaches, over the web channel of the
// application's script world: exactly the two handlers below. Whatever
// arrives is checked here and by the catalog service before anything runs,
// since any script of the page may have sent it through the agent's events.
class BrowserPageBridge final : public QObject {
    Q_OBJECT
public:
    // `host` outlives the bridge (its tab owns both).
    BrowserPageBridge(AppWebViewController* controller, std::shared_ptr<WebViewExtensionDownloadService> catalogs,
                      BrowserPageAgentHost& host, QObject* parent = nullptr);

public Q_SLOTS:
    void KorvelExtensionDownload(const QString& message);
    void KorvelMediaAgentStatus(const QString& message);

private:
    QCoro::Task<> resolveCatalog(QString key, Json message, QString page);
    void answer(const Json& answer);
    void run(const QString& script);

    QPointer<AppWebViewController> m_controller;
    std::shared_ptr<WebViewExtensionDownloadService> m_catalogs;
    BrowserPageAgentHost& m_host;
    // One catalog flight per bound page; a repeat waits for its answer.
    QHash<QString, QStringList> m_flights;
};

} // namespace korvel
