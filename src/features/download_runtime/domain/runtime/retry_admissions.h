#pragma once

#include <QSet>

namespace korvel {

// The rows whose retry is being admitted now: the retries mark them, the
// queue leaves their parked replays waiting meanwhile.
class RetryAdmissions final {
public:
    // False when the row's retry is already being admitted.
    bool begin(qint64 id) {
        if (m_ids.contains(id))
            return false;
        m_ids.insert(id);
        return true;
    }
    void end(qint64 id) { m_ids.remove(id); }
    bool contains(qint64 id) const { return m_ids.contains(id); }

private:
    QSet<qint64> m_ids;
};

} // namespace korvel
