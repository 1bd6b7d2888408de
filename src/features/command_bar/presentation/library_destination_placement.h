#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace korvel {

enum class LibraryDestinationLoad { loading, failed, loaded };

// The height of the popover's tree: a fixed area while loading or failed,
// else its rows (the root row and the collection rows shown under it).
qreal libraryDestinationTreeArea(LibraryDestinationLoad load, int rows);

// Where the popover sits in a window of `window` with the given top and
// bottom insets: under the anchor with right edges aligned, above it when
// there is no room below, centred without one, and never closer than 12 to
// the window's edges.
QRectF libraryDestinationPopoverRect(QSizeF window, qreal topInset, qreal bottomInset,
                                     std::optional<QRectF> anchor, qreal treeArea, bool allowComputerFolder);

} // namespace korvel
