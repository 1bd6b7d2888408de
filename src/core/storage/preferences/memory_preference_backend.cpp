/*
 * Imitates a durable store with a member copy that changes when a save is accepted. A save passes
 * the failure, refusal and hold switches in that order, and a held one is suspended until answer()
 * finishes its promise.
 */
#include "core/storage/preferences/memory_preference_backend.h"

#include "core/errors/app_exception.h"

#include <qcorofuture.h>

namespace korvel {

MemoryPreferenceBackend::MemoryPreferenceBackend(PreferenceEntries initial)
    : m_durable(std::move(initial)) {}

QCoro::Task<PreferenceEntries> MemoryPreferenceBackend::load() {
    // A copy in a local: GCC 12 moves from a member named in co_return.
    PreferenceEntries entries = m_durable;
    co_return entries;
}

QCoro::Task<bool> MemoryPreferenceBackend::save(PreferenceEntries entries) {
    // Counted first, so refused and failing saves are included.
    ++m_saves;
    if (m_fail)
        throw AppException::storage(QStringLiteral("Preference storage failed"));
    bool accepted = !m_refuse;
    if (!m_refusedKey.isEmpty()) {
        const auto wrote = [&](const PreferenceEntries& list) {
            for (const auto& entry : list)
                if (entry.first == m_refusedKey)
                    return std::optional<PreferenceValue>(entry.second);
            return std::optional<PreferenceValue>();
        };
        // Compares the key's value before and after, so adding, changing or removing it is
        // refused. With k=1 stored, saving k=1 passes and leaves the trap set; saving k=2 is
        // refused and clears it.
        if (wrote(entries) != wrote(m_durable)) {
            m_refusedKey.clear();
            accepted = false;
        }
    }
    if (m_hold) {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        m_held.push_back({entries, promise});
        // The answer replaces the outcome worked out above.
        accepted = co_await std::move(future);
    }
    if (accepted)
        m_durable = std::move(entries);
    co_return accepted;
}

void MemoryPreferenceBackend::answer(int index, bool accepted) {
    // at() throws on a bad index before anything changes. The entry leaves the deque before its
    // promise finishes, so heldWrites() no longer counts it when the save resumes.
    Held held = std::move(m_held.at(size_t(index)));
    m_held.erase(m_held.begin() + index);
    held.promise->addResult(accepted);
    held.promise->finish();
}

} // namespace korvel
