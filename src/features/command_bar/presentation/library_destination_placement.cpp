/*
 * Sizes and places the library destination popover with plain arithmetic and no stored state. The
 * height worked out by the first function fits the treeArea input of the second, which adds the
 * room for the rest and returns the rectangle.
 */
#include "features/command_bar/presentation/library_destination_placement.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr qreal kEdgeMargin = 12;
constexpr qreal kAnchorGap = 8;

qreal boundedBetween(qreal value, qreal low, qreal high)
{
    // The low bound wins where the window is too small for both.
    return std::max(low, std::min(value, high));
}

} // namespace

qreal libraryDestinationTreeArea(LibraryDestinationLoad load, int rows)
{
    switch (load) {
    case LibraryDestinationLoad::failed:
        return 168;
    case LibraryDestinationLoad::loading:
        return 104;
    case LibraryDestinationLoad::loaded:
        break;
    }
    // Two rows take 2 * 36 + 4 = 76; no rows give 4, raised to 40, and ten give 364, cut to 344.
    return std::clamp<qreal>(rows * 36.0 + 4, 40, 344);
}

QRectF libraryDestinationPopoverRect(QSizeF window, qreal topInset, qreal bottomInset,
                                     std::optional<QRectF> anchor, qreal treeArea, bool allowComputerFolder)
{
    const qreal w = window.width();
    const qreal h = window.height();
    const qreal width = std::clamp<qreal>(w - 2 * kEdgeMargin, 0, 440);
    const qreal available = std::clamp<qreal>(h - topInset - bottomInset - 2 * kEdgeMargin, 0, 600);
    // A window lower than the smallest popover gets all the height there is.
    const qreal height = std::min(std::max<qreal>(treeArea + (allowComputerFolder ? 207 : 159), 239), available);
    qreal left = (w - width) / 2;
    qreal top = (h - height) / 2;
    if (anchor) {
        left = anchor->right() - width;
        // In a window 800 high with no bottom inset, an anchor ending at 700 leaves 800 - 700 - 8
        // - 12 = 80, too little for even the smallest popover of 239, so it goes above.
        const qreal below = h - bottomInset - anchor->bottom() - kAnchorGap - kEdgeMargin;
        if (below >= height)
            top = anchor->bottom() + kAnchorGap;
        else
            top = boundedBetween(anchor->top() - height - kAnchorGap, topInset + kEdgeMargin,
                                 h - bottomInset - height - kEdgeMargin);
    }
    // Right alignment to an anchor near the left edge can give a negative left, which is pulled
    // back to 12.
    left = boundedBetween(left, kEdgeMargin, w - width - kEdgeMargin);
    return QRectF(left, top, width, height);
}

} // namespace korvel
