#pragma once

#include "core/errors/error_is.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <qcorotask.h>

namespace korvel::test {

inline PreferenceValue text(const char* value) {
    return PreferenceValue(QString::fromUtf8(value));
}
inline PreferenceValue whole(qint64 value) {
    return PreferenceValue(value);
}
inline PreferenceValue flag(bool value) {
    return PreferenceValue(value);
}
inline PreferenceValue texts(const QStringList& value) {
    return PreferenceValue(value);
}

// A preference store over a durable copy in memory that a test can make
// refuse, fail or hold its writes.
struct MemoryStore {
    MemoryPreferenceBackend* backend = nullptr;
    std::shared_ptr<PreferenceStore> store;
};

inline MemoryStore makeMemoryStore(PreferenceEntries initial = {}) {
    auto backend = std::make_unique<MemoryPreferenceBackend>(std::move(initial));
    MemoryStore result;
    result.backend = backend.get();
    result.store = std::make_shared<PreferenceStore>(std::move(backend));
    QCoro::waitFor(result.store->reload());
    return result;
}

// The error a task ends with, none when it succeeds. (Waiting on a task
// that throws would never return.)
// Lets held writes run to the end, accepting every write still held
// (restoring writes included).
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

inline void acceptHeldWrites(MemoryPreferenceBackend& backend) {
    for (int round = 0; round < 10; ++round) {
        settle();
        while (backend.heldWrites() > 0)
            backend.answer(0, true);
    }
}

} // namespace korvel::test
