#pragma once

#include "features/download_list/domain/download_list_item.h"

#include <QList>

namespace korvel {

// A change that keeps the kept rows' order, seen around the rows a view has
// in sight: which rows there a new row replaces in place. A row that goes
// and a row that comes (a new one, or one kept from out of sight) between
// the same two rows kept in sight pair up, in order,
// when both are finished downloads (drawn the same way, nothing of them
// fading or easing): the view keeps the going row's item and reads it again
// rather than making one. The rows next to the kept row before the gap pair
// up; before the first kept row, those next to it; with no kept row in sight,
// the first ones of both.
//
// `keptOrder` gives each shown row's place among `items`, -1 for one that
// goes; the answer is that, with each paired row of `first` to `end` (not
// included) given the place of the row replacing it. A view at its top
// keeps no row where it stood: there a finished row kept in sight may go
// from its place to come at its new one, as a row kept from out of sight
// does, when every such row is replaced by another.
QList<int> rowsReplacedInSight(const QList<DownloadListItem>& shown, const QList<DownloadListItem>& items,
                               const QList<int>& keptOrder, int first, int end, bool atTop);

} // namespace korvel
