#pragma once

#include "core/config/brand_config.h"

#include <QtGlobal>

namespace korvel {

// The capture popup's own colours of a brand (ARGB): it runs in an engine of
// its own and does not read the application's theme.
struct BrandPopupColors {
    quint32 background;
    quint32 surface;
    quint32 raised;
    quint32 border;
    quint32 textPrimary;
    quint32 textSecondary;
    quint32 textMuted;
    quint32 placeholder;
    quint32 success;
    quint32 warning;
    quint32 danger;
    // The primary button in its download tone.
    quint32 downloadAction;
    // The small mark before the brand's name in the popup's header.
    quint32 headerDot;
};

const BrandPopupColors& brandPopupColors(Brand brand);

} // namespace korvel
