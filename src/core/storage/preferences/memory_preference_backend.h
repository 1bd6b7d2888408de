#pragma once

#include "core/storage/preferences/preference_backend.h"

#include <QFuture>
#include <QPromise>
#include <deque>
#include <memory>

namespace korvel {

// A durable copy held in memory: for stores that need no file and for
// tests, which can make it refuse or fail writes, or hold them until
// answered one by one.
class MemoryPreferenceBackend final : public PreferenceBackend {
public:
    explicit MemoryPreferenceBackend(PreferenceEntries initial = {});

    QCoro::Task<PreferenceEntries> load() override;
    QCoro::Task<bool> save(PreferenceEntries entries) override;

    void setRefuseWrites(bool refuse) { m_refuse = refuse; }
    void setFailWrites(bool fail) { m_fail = fail; }
    // Held saves wait until answer() is called for them.
    void setHoldWrites(bool hold) { m_hold = hold; }
    int heldWrites() const { return int(m_held.size()); }
    // Answers the held save at the index (0 is the oldest still held).
    void answer(int index, bool accepted);
    // Refuses the save whose durable copy would hold this key (once).
    void refuseWritesOfKey(const QString& key) { m_refusedKey = key; }

    const PreferenceEntries& durable() const { return m_durable; }
    int saves() const { return m_saves; }

private:
    struct Held {
        PreferenceEntries entries;
        std::shared_ptr<QPromise<bool>> promise;
    };

    PreferenceEntries m_durable;
    std::deque<Held> m_held;
    QString m_refusedKey;
    bool m_refuse = false;
    bool m_fail = false;
    bool m_hold = false;
    int m_saves = 0;
};

} // namespace korvel
