/*
 * Adds up the width a row of buttons needs and checks whether it fits beside the name.
 */
#include "features/support/presentation/support_action_strip.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr double kMinimumButton = 72;
constexpr double kLabelPadding = 24;
constexpr double kGap = 8;
// The icon, its gap, the expand and close buttons.
constexpr double kRowFurniture = 170;
constexpr double kNameRoom = 360;

} // namespace

double supportActionStripWidth(const QList<double>& labelWidths)
{
    if (labelWidths.isEmpty())
        return 0;
    // Labels of 40 and 60 px give 8 + 72 + 84 = 164; without the return above, an empty list would
    // give -8.
    double width = kGap * double(labelWidths.size() - 1);
    for (const double label : labelWidths)
        width += std::max(kMinimumButton, label + kLabelPadding);
    return width;
}

bool supportActionsFitInline(double rowWidth, double stripWidth) { return rowWidth - kRowFurniture - stripWidth >= kNameRoom; }

} // namespace korvel
