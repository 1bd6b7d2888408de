#pragma once

#include "features/browser/data/download_inbox_handler.h"

#include <functional>
#include <memory>

namespace korvel {

// The inbox's roads as the container holds them at each request, so a
// handler made once never sends a request to downloads since rebuilt.
class CurrentInboxRoutes final : public browser::DownloadInboxRoutes {
public:
    using Source = std::function<std::shared_ptr<browser::DownloadInboxRoutes>()>;

    explicit CurrentInboxRoutes(Source current)
        : m_current(std::move(current)) {}

    QCoro::Task<> directFile(browser::DownloadInboxHandling handling) override {
        const std::shared_ptr<browser::DownloadInboxRoutes> routes = m_current();
        co_await routes->directFile(std::move(handling));
    }
    QCoro::Task<> envelope(browser::DownloadInboxHandling handling) override {
        const std::shared_ptr<browser::DownloadInboxRoutes> routes = m_current();
        co_await routes->envelope(std::move(handling));
    }
    QCoro::Task<> legacy(browser::DownloadInboxHandling handling) override {
        const std::shared_ptr<browser::DownloadInboxRoutes> routes = m_current();
        co_await routes->legacy(std::move(handling));
    }

private:
    Source m_current;
};

} // namespace korvel
