#pragma once

#include "core/providers/state_notifier.h"

#include <QList>
#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

// The batch selection a list shares with its host. Rows read it and every
// pick writes it, so the host's batch bar acts on what the user picked, and
// what the bar changes (deselect all, ids an action dealt with) reaches the
// rows. Ids are kept in the order they were picked.
struct DownloadListSelection {
    std::shared_ptr<const StateNotifier<QList<qint64>>> picked;
    std::function<void(const QList<qint64>&)> replace;

    // Over a notifier of picked ids that takes a whole new list through set().
    template <class Notifier> static DownloadListSelection over(std::shared_ptr<Notifier> notifier) {
        return {notifier, [notifier](const QList<qint64>& ids) { notifier->set(ids); }};
    }

    const QList<qint64>& ids() const { return picked->state(); }
    // The ids that stay keep their place; new ones follow in ascending order.
    void replaceWith(const QSet<qint64>& wanted) const;
    void toggle(qint64 id) const;
};

} // namespace korvel
