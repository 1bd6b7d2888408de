#pragma once

#include "features/browser/domain/browser_install_state.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel::browser {

// The colour a status is drawn in.
enum class LauncherTone { accent, secondary, success, warning, error };
// The bar under a status: none, one that shows how far, or one that moves.
enum class LauncherBar { none, determinate, indeterminate };

// One button of the status card.
struct LauncherAction {
    // What a press does: "install", "update", "cancel", "open" or "retry".
    QString action;
    QString labelKey;
    QString icon;
    // "filled", "outlined" or "text".
    QString style;
    QString objectName;

    bool operator==(const LauncherAction&) const = default;
};

// How one installation state is drawn: its title, version line, colour,
// icon, bar and buttons.
struct LauncherStatus {
    QString titleKey;
    std::optional<QString> version;
    LauncherTone tone = LauncherTone::accent;
    // A glyph name; none while the spinning circle shows.
    QString icon;
    bool spinning = false;
    LauncherBar bar = LauncherBar::none;
    // The bytes received of the total show under the bar.
    bool counts = false;
    QList<LauncherAction> actions;
};

LauncherStatus launcherStatusFor(const KorvelBrowserInstallState& state);
// The title of a failed state, by its code; a missing code is a failed install.
QString launcherErrorTitleKey(const std::optional<QString>& code);
// A byte count in megabytes below 1024 of them, else in gigabytes, one decimal.
QString launcherByteCount(qint64 bytes);

} // namespace korvel::browser
