#pragma once

#include "core/services/uri_scheme/download_deep_link_dispatcher.h"
#include "core/services/uri_scheme/uri_scheme_handler.h"

#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

// Where the brand's links land in this process. A website link never starts
// a download by itself: its address is put into the home screen's URL field
// with the window brought forward, and the user starts it; a link without a
// usable address tells the user so. Launches handed over by a later process
// arrive here too: their links go to the handler, a launch without a link
// brings the window forward.
class AppLinkIntake final : public QObject {
    Q_OBJECT
public:
    struct Ports {
        std::function<QCoro::Task<>()> showWindow;
        // Puts the address into the URL field and asks for the user's attention.
        std::function<void(const QString& url)> offerUrl;
        std::function<void()> tellInvalidUrl;
    };

    AppLinkIntake(QString scheme, Ports ports, std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

    UriSchemeHandler& handler() { return *m_handler; }
    // The arguments of a later launch.
    void receiveLaunch(const QStringList& arguments);

private:
    QCoro::Task<> presentRequest(WebsiteDownloadDeepLinkRequest request);

    QString m_scheme;
    Ports m_ports;
    std::unique_ptr<DownloadDeepLinkDispatcher> m_dispatcher;
    UriSchemeHandler* m_handler = nullptr;
};

} // namespace korvel
