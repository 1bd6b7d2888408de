#pragma once

#include "core/providers/state_notifier.h"

#include <QList>
#include <QSet>

namespace korvel {

// The downloads selected for batch actions, in the order they were picked.
class BatchSelectionNotifier final : public StateNotifier<QList<qint64>> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
public:
    explicit BatchSelectionNotifier(QObject* parent = nullptr);

    int count() const { return int(state().size()); }
    Q_INVOKABLE bool isSelected(qint64 id) const { return state().contains(id); }
    Q_INVOKABLE void toggle(qint64 id);
    Q_INVOKABLE void clear() { set({}); }
    void set(const QList<qint64>& ids);
    // Drops the ids an action dealt with.
    void remove(const QSet<qint64>& ids);
};

} // namespace korvel
