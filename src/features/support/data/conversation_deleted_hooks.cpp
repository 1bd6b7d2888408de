#include "features/support/data/conversation_deleted_hooks.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"

#include <vector>

namespace korvel {

int ConversationDeletedHooks::add(Hook hook)
{
    const int id = m_nextId++;
    m_hooks.emplace(id, std::move(hook));
    return id;
}

void ConversationDeletedHooks::remove(int id)
{
    m_hooks.erase(id);
}

QCoro::Task<> ConversationDeletedHooks::run() const
{
    // A hook may add or remove hooks while it runs: the run goes over the
    // hooks as they were when it began.
    std::vector<Hook> hooks;
    for (const auto& [id, hook] : m_hooks)
        hooks.push_back(hook);
    for (const Hook& hook : hooks) {
        const Caught<void> ran = co_await caught(hook());
        if (ran.isFailure())
            appLogger().debug(QStringLiteral("Conversation-deleted hook failed: ") + errorText(ran.exceptionOrNull()));
    }
}

} // namespace korvel
