/*
 * Connects the link handler to the targets in two stages: the handler passes a link either to the
 * dispatcher or to the browser-update target, and the dispatcher passes it on as a hand-off or a
 * website request. Each callback tests a lifetime token first, so a link that arrives after the
 * intake is gone is dropped.
 */
#include "app/app_link_intake.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>

namespace korvel {

AppLinkIntake::AppLinkIntake(QString scheme, AppLinkTargets& targets, std::shared_ptr<const Clock> clock,
                             QObject* parent)
    : QObject(parent)
    , m_scheme(std::move(scheme))
    , m_targets(targets)
{
    const Lifetime life(this);
    m_dispatcher = std::make_unique<DownloadDeepLinkDispatcher>(
        [this, life](Uri uri) -> QCoro::Task<> {
            if (!life)
                co_return;
            auto handling = m_targets.handleHandoff(std::move(uri));
            co_await std::move(handling);
        },
        [this, life](WebsiteDownloadDeepLinkRequest request) -> QCoro::Task<> {
            if (!life)
                co_return;
            auto handling = m_targets.handleWebsiteRequest(std::move(request));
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
        auto handling = m_targets.handleBrowserUpdate(std::move(uri));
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
        detach(m_targets.showWindow(), this);
}

} // namespace korvel
