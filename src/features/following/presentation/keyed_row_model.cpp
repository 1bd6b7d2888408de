/*
 * Greedy in-order matching of one id list against another, whose keep mask tells
 * replaceKeyedRows() which runs of rows to remove or insert.
 */
#include "features/following/presentation/keyed_row_model.h"

namespace korvel {

QList<bool> KeyedRowModel::matchedIn(const QList<qint64>& longer, const QList<qint64>& shorter)
{
    if (shorter.size() > longer.size())
        return {};
    QList<bool> kept(longer.size(), false);
    qsizetype next = 0;
    // Longer 1, 2, 3, 4 against shorter 2, 4 gives false, true, false, true.
    for (qsizetype i = 0; i < longer.size() && next < shorter.size(); ++i) {
        if (longer[i] == shorter[next]) {
            kept[i] = true;
            ++next;
        }
    }
    if (next < shorter.size())
        return {};
    return kept;
}

} // namespace korvel
