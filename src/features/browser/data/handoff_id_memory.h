#pragma once

#include <QString>
#include <QStringList>

namespace korvel::browser {

// The hand-off ids a handler took in this process, oldest first, at most
// 128: a repeated link for a request already taken does nothing.
class HandoffIdMemory final {
public:
    static constexpr int kCapacity = 128;

    bool contains(const QString& id) const { return m_ids.contains(id); }
    void remember(const QString& id) {
        while (m_ids.size() >= kCapacity)
            m_ids.removeFirst();
        m_ids.append(id);
    }
    void forget(const QString& id) { m_ids.removeOne(id); }

private:
    QStringList m_ids;
};

} // namespace korvel::browser
