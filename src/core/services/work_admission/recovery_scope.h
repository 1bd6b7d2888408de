#pragma once

#include <QSet>
#include <memory>
#include <optional>

namespace korvel {

// The downloads whose restart may pass the update-required hold. The scope is
// handed explicitly to the work that recovers them; it empties itself when
// that work ends, so copies kept by later continuations no longer pass.
class RecoveryScope final {
public:
    RecoveryScope() = default;
    explicit RecoveryScope(QSet<qint64> downloadIds);

    bool contains(std::optional<qint64> downloadId) const;
    void clear();
    bool isEmpty() const { return !m_ids || m_ids->isEmpty(); }

private:
    std::shared_ptr<QSet<qint64>> m_ids;
};

} // namespace korvel
