#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace korvel {

// Fixed sizes of the shell chrome.
namespace ShellChrome {
inline constexpr double topStripHeight = 40;
inline constexpr double captionButtonWidth = 46;
inline constexpr double captionButtonsWidth = 3 * captionButtonWidth;
inline constexpr double railExpandedWidth = 240;
inline constexpr double railCollapsedWidth = 72;
inline constexpr double railExpandedFromWindowWidth = 1120;
inline constexpr double historyDrawerWidth = 520;
inline constexpr double messagesPanelWidth = 360;
} // namespace ShellChrome

// Where the content area puts the right panel, from the area's own width.
struct ContentAreaLayout {
    Q_GADGET
    QML_VALUE_TYPE(contentAreaLayout)
    QML_UNCREATABLE("Made by the shell layout")
    Q_PROPERTY(double panelWidth MEMBER panelWidth)
    Q_PROPERTY(bool docked MEMBER docked)
    Q_PROPERTY(bool panelVisible MEMBER panelVisible)
    Q_PROPERTY(bool overlay MEMBER overlay)
    Q_PROPERTY(double contentRightInset MEMBER contentRightInset)
    Q_PROPERTY(bool panelHosted MEMBER panelHosted)
public:
    double panelWidth = 0;
    bool docked = false;
    bool panelVisible = false;
    // The panel floats over the content with a scrim.
    bool overlay = false;
    double contentRightInset = 0;
    // The panel host exists (shown or kept alive hidden) while it has content.
    bool panelHosted = false;
    bool operator==(const ContentAreaLayout&) const = default;
};

struct ContentAreaInput {
    double width = 0;
    int destination = 0;
    bool panelHasContent = false;
    bool batchSelectionEmpty = true;
};

// The one layout rule of the content area, shared by the views and by the
// routing that decides whether a download plays in the panel.
ContentAreaLayout layoutContentArea(const ContentAreaInput& input);

// Whether the right panel docks beside content of this width.
bool rightPanelFits(double width);

bool railExpanded(double windowWidth);
double railWidth(double windowWidth);
// The strip's box above the rail: the rail's width, or in right-to-left text
// what the caption buttons leave of it.
double stripBrandBoxWidth(double windowWidth, bool rightToLeft);

} // namespace korvel
