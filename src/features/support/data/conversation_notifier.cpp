/*
 * Keeps the support conversation's state and announces every change to it. A refresh goes through
 * the shared flight into a load, which publishes a loading state if nothing is shown yet and then
 * the threads or an error. Replacing a thread and clearing publish at once, without a fetch.
 */
#include "features/support/data/conversation_notifier.h"

#include "core/utils/async/lifetime.h"

#include <QPointer>
#include <algorithm>

namespace korvel {

ConversationNotifier::ConversationNotifier(Fetch fetch, QObject* parent)
    : SupportConversation(parent)
    , m_fetch(std::move(fetch))
{
}

QCoro::Task<> ConversationNotifier::refresh()
{
    // The key is constant, so all refreshes share one flight.
    auto joining = m_flight.join(QStringLiteral("conversation"), [this] { return load(); });
    co_await std::move(joining);
}

QCoro::Task<bool> ConversationNotifier::load()
{
    // The notifier may be destroyed during the fetch; after the wait, no member may be touched
    // until `life` has been checked.
    const Lifetime life(this);
    // Threads already on screen stay there while they are reloaded.
    if (m_state.threads.isEmpty())
        publish(ConversationState{true, {}, std::nullopt});
    auto fetching = m_fetch();
    const Result<QList<ConversationThreadDto>> result = co_await std::move(fetching);
    if (!life)
        co_return false;
    if (result.isSuccess()) {
        publish(ConversationState{false, *result.dataOrNull(), std::nullopt});
        co_return true;
    }
    // This text remains when the error is missing, is not a standard exception or has an empty
    // message.
    QString reason = QStringLiteral("load failed");
    try {
        if (const std::exception_ptr error = result.exceptionOrNull())
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (*e.what())
            reason = QString::fromUtf8(e.what());
    } catch (...) {
    }
    publish(ConversationState{false, {}, reason});
    co_return false;
}

// A thread with a known id keeps its place in the list; an unknown one goes to the front.
void ConversationNotifier::replaceThread(ConversationThreadDto thread)
{
    QList<ConversationThreadDto> threads = m_state.threads;
    const auto same = std::find_if(threads.begin(), threads.end(),
                                   [&thread](const ConversationThreadDto& t) { return t.id == thread.id; });
    if (same != threads.end())
        *same = std::move(thread);
    else
        threads.prepend(std::move(thread));
    publish(ConversationState{false, std::move(threads), std::nullopt});
}

void ConversationNotifier::clear()
{
    publish(ConversationState{false, {}, std::nullopt});
}

void ConversationNotifier::publish(ConversationState next)
{
    // The state is set before the signal, so slots that read `state()` see the new one.
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

} // namespace korvel
