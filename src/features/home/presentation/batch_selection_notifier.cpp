#include "features/home/presentation/batch_selection_notifier.h"

#include "features/home/domain/batch_selection.h"

namespace korvel {

BatchSelectionNotifier::BatchSelectionNotifier(QObject* parent)
    : StateNotifier<QList<qint64>>({}, parent)
{
}

void BatchSelectionNotifier::toggle(qint64 id)
{
    QList<qint64> next = state();
    if (!next.removeOne(id))
        next << id;
    setState(next);
}

void BatchSelectionNotifier::set(const QList<qint64>& ids)
{
    QList<qint64> next;
    for (const qint64 id : ids)
        if (!next.contains(id))
            next << id;
    setState(next);
}

void BatchSelectionNotifier::remove(const QSet<qint64>& ids)
{
    setState(selectionAfterBatchAction(state(), ids));
}

} // namespace korvel
