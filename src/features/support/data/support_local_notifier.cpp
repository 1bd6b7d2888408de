/*
 * Holds the support state in memory and writes it out whole after every change. A change copies
 * state(), edits the copy and passes it to commit, which publishes the capped result before the
 * write is awaited. The repository is read once, during construction. Clearing the conversation
 * has a fixed order of its own: reply cursors first, then the local state, then the hooks.
 */
#include "features/support/data/support_local_notifier.h"

#include "core/errors/app_exception.h"
#include "core/services/tickets/reply_cursors.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/support_local_repository.h"

#include <QRandomGenerator>
#include <algorithm>

namespace korvel {

namespace {

// Joins the clock's tick count and a random number below 1048576, so that lines made on the same
// tick can still get different ids.
QString freshLineId(Instant now) {
    return QString::number(now.time_since_epoch().count()) + QLatin1Char('-')
           + QString::number(QRandomGenerator::global()->bounded(1 << 20));
}

SupportLocalNotifier::Parts checked(SupportLocalNotifier::Parts parts) {
    const char* owner = "SupportLocalNotifier";
    parts.repository = requiredPort(std::move(parts.repository), owner, "SupportLocalRepository");
    parts.preferences = requiredPort(std::move(parts.preferences), owner, "PreferenceStore");
    parts.hooks = requiredPort(std::move(parts.hooks), owner, "ConversationDeletedHooks");
    parts.clock = requiredPort(std::move(parts.clock), owner, "Clock");
    return parts;
}

// The repository's first read is this notifier's first state; nothing is written then.
SupportLocalState loaded(const SupportLocalNotifier::Parts& parts) {
    // Checked here as well as in checked(), because the base class is built from this result
    // before m_parts is initialised.
    return requiredPort(parts.repository, "SupportLocalNotifier", "SupportLocalRepository")->load();
}

} // namespace

SupportLocalNotifier::SupportLocalNotifier(Parts parts, QObject* parent)
    : SupportLocalStore(loaded(parts), parent)
    , m_parts(checked(std::move(parts))) {}

QCoro::Task<> SupportLocalNotifier::recordFailure(FailureFacts facts) {
    SupportLocalState next = state();
    next.putFailure(std::move(facts));
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::addLine(LocalLineKind kind, QMap<QString, QString> args,
                                            std::optional<Instant> at, QString id) {
    // A given id is added at most once, so repeating a call with it changes and writes nothing. An
    // empty id skips this test and gets a fresh one below.
    if (!id.isEmpty() && hasLine(id))
        co_return;
    const Instant now = m_parts.clock->now();
    SupportLocalState next = state();
    // A generated id is built from the present time even when the line itself carries an earlier
    // or later one given in at.
    next.lines.append(LocalLine{id.isEmpty() ? freshLineId(now) : id, kind, at.value_or(now), std::move(args)});
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::updateLineArgs(QString id, QMap<QString, QString> args) {
    if (!hasLine(id))
        co_return;
    SupportLocalState next = state();
    for (LocalLine& line : next.lines) {
        // Merges by key: a line holding a=1, b=2 that is given b=3 ends with a=1, b=3.
        if (line.id == id)
            line.args.insert(args);
    }
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::markSeen(IncidentSeen seen) {
    SupportLocalState next = state();
    next.putSeen(std::move(seen));
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::setFlag(TellMeFlag flag) {
    SupportLocalState next = state();
    next.putFlag(std::move(flag));
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::removeFlag(QString key) {
    SupportLocalState next = state();
    next.removeFlag(key);
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::markMineDifferent(QString failureId) {
    SupportLocalState next = state();
    next.markDifferent(failureId);
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::markHasConversation() {
    // The mark is only ever set here, so a second call has nothing to publish or write.
    if (state().hasConversation)
        co_return;
    SupportLocalState next = state();
    next.hasConversation = true;
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::clearConversation() {
    const Lifetime life(this);
    // Held, not reached through this notifier: the hooks still run when it goes first.
    const std::shared_ptr<ConversationDeletedHooks> hooks = m_parts.hooks;
    auto forgetting = m_parts.preferences->remove(ReplyCursors::kPreferenceKey);
    // A refused removal stops here, before any line is cleared and before the hooks run.
    if (!co_await std::move(forgetting))
        throw AppException::storage(QStringLiteral("The ticket reply cursors could not be removed"));
    // This notifier may have been destroyed during the wait above, and state() and m_parts may be
    // used only while it lives. The state is copied after the wait, so changes published meanwhile
    // are not overwritten with older values.
    if (life) {
        SupportLocalState next = state();
        next.lines.clear();
        next.hasConversation = false;
        auto storing = commit(std::move(next));
        co_await std::move(storing);
    }
    auto running = hooks->run();
    co_await std::move(running);
}

// Publishes at once, so changes made one after another without waiting never
// lose each other; the write of the whole state follows in the same order.
QCoro::Task<> SupportLocalNotifier::commit(SupportLocalState next) {
    // What is saved is read back from state(), so the stored value is the capped one just
    // published. Nothing may suspend between the two steps, or a later change could be written
    // first.
    setState(next.capped());
    return m_parts.repository->save(state());
}

} // namespace korvel
