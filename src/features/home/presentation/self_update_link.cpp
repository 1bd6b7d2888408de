/*
 * Adapts the application's update notifier to the small interface the home screen uses. State
 * reads and reset() go straight through, the notifier's change signal is passed on as the link's
 * own, and the two long tasks are detached so that their callers return without waiting.
 */
#include "features/home/presentation/self_update_link.h"

#include "core/services/app_update/auto_update_notifier.h"
#include "core/utils/async/detach.h"

namespace korvel {
namespace {

class NotifierLink final : public SelfUpdateLink {
public:
    // The notifier must not be null, as no method tests it; the shared pointer keeps it alive as
    // long as the link.
    explicit NotifierLink(std::shared_ptr<AutoUpdateNotifier> notifier)
        : m_notifier(std::move(notifier))
    {
        connect(m_notifier.get(), &AutoUpdateNotifier::stateChanged, this, &SelfUpdateLink::stateChanged);
    }

    UpdateState state() const override { return m_notifier->state(); }
    void downloadUpdate(const UpdateDownloadRequest& request) override
    {
        // Nobody awaits the result, so the outcome is seen through state() and stateChanged.
        detach(m_notifier->downloadUpdate(request.url, request.checksum, request.version, request.size, request.source),
               m_notifier.get());
    }
    void reset() override { m_notifier->reset(); }
    void installAndRestart() override { detach(m_notifier->installAndRestart(), m_notifier.get()); }

private:
    std::shared_ptr<AutoUpdateNotifier> m_notifier;
};

} // namespace

std::shared_ptr<SelfUpdateLink> SelfUpdateLink::over(std::shared_ptr<AutoUpdateNotifier> notifier)
{
    return std::make_shared<NotifierLink>(std::move(notifier));
}

} // namespace korvel
