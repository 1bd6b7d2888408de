#include "app/app_link_intake.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

AppLinkIntake::AppLinkIntake(QString scheme, Ports ports, std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , m_scheme(std::move(scheme))
    , m_ports(std::move(ports))
{
    // Each kind of link has its handler; one left out would drop its links unseen.
    if (!m_ports.showWindow || !m_ports.handleWebsiteRequest || !m_ports.handleHandoff || !m_ports.handleBrowserUpdate)
        throw std::invalid_argument("AppLinkIntake: every link handler is required");
    const Lifetime life(this);
    m_dispatcher = std::make_unique<DownloadDeepLinkDispatcher>(
        [this, life](Uri uri) -> QCoro::Task<> {
            if (!life)
                co_return;
            auto handling = m_ports.handleHandoff(std::move(uri));
            co_await std::move(handling);
        },
        [this, life](WebsiteDownloadDeepLinkRequest request) -> QCoro::Task<> {
            if (!life)
                co_return;
            auto handling = m_ports.handleWebsiteRequest(std::move(request));
            co_await std::move(handling);
        },
        std::move(clock));
    auto dispatch = [this, life](Uri uri) -> QCoro::Task<> {
        if (!life)
            co_return;
        auto dispatching = m_dispatcher->dispatch(std::move(uri));
        co_await std::move(dispatching);
    };
    auto browserUpdate = [this, life](Uri uri) -> QCoro::Task<> {
        if (!life)
            co_return;
        auto handling = m_ports.handleBrowserUpdate(std::move(uri));
        co_await std::move(handling);
    };
    m_handler = new UriSchemeHandler(m_scheme, std::move(dispatch), std::move(browserUpdate), this);
}

void AppLinkIntake::receiveLaunch(const QStringList& arguments)
{
    const QString prefix = m_scheme.toLower() + QStringLiteral("://");
    bool linked = false;
    for (const QString& argument : arguments) {
        if (argument.toLower().startsWith(prefix)) {
            m_handler->deliver(argument);
            linked = true;
        }
    }
    if (!linked)
        detach(m_ports.showWindow(), this);
}

} // namespace korvel
