/*
 * Computes the shell's geometry from widths alone: whether the right panel docks, floats or stays
 * hidden, and how wide the rail and brand box are.
 */
#include "features/shell/domain/shell_layout.h"

#include "features/shell/domain/shell_destinations.h"

#include <algorithm>

namespace korvel {

namespace {
constexpr double wideFrom = 1500;

double panelWidthFor(double width) { return width >= wideFrom ? 360 : 320; }
double minimumContentWidthFor(double width) { return width >= wideFrom ? 880 : 840; }
} // namespace

// Below 1500 the panel needs 840 + 320 = 1160, so 1159 floats and 1160 docks; from 1500 on it
// needs 1240, which is already met.
bool rightPanelFits(double width) { return width >= minimumContentWidthFor(width) + panelWidthFor(width); }

ContentAreaLayout layoutContentArea(const ContentAreaInput& input)
{
    ContentAreaLayout layout;
    layout.docked = rightPanelFits(input.width);
    layout.panelWidth = layout.docked ? panelWidthFor(input.width) : std::min(input.width, 320.0);
    layout.panelVisible = isPanelDestination(input.destination) && input.panelHasContent && input.batchSelectionEmpty;
    layout.overlay = layout.panelVisible && !layout.docked;
    layout.contentRightInset = layout.panelVisible && layout.docked ? layout.panelWidth : 0;
    layout.panelHosted = input.panelHasContent;
    return layout;
}

bool railExpanded(double windowWidth) { return windowWidth >= ShellChrome::railExpandedFromWindowWidth; }

double railWidth(double windowWidth)
{
    return railExpanded(windowWidth) ? ShellChrome::railExpandedWidth : ShellChrome::railCollapsedWidth;
}

double stripBrandBoxWidth(double windowWidth, bool rightToLeft)
{
    const double rail = railWidth(windowWidth);
    if (!rightToLeft)
        return rail;
    // The expanded rail leaves 240 - 138 = 102; the collapsed rail of 72 is narrower than the
    // buttons, so the box gets 0.
    return rail > ShellChrome::captionButtonsWidth ? rail - ShellChrome::captionButtonsWidth : 0;
}

} // namespace korvel
