#pragma once

#include <QString>

namespace korvel {

// `text` as a JavaScript string literal, ASCII only, so that no character
// of it can end the script or the literal it stands in.
QString scriptLiteral(const QString& text);

// The scripts a browser tab runs in each page it loads: a monitor of the
// page's own navigations (a single-page site changes its address without
// loading, and may rebuild its head), the ad-hiding style and the pop-up
// guard. They run in the page's world, since they wrap its own functions,
// and hold nothing a page could use against the application.
class BrowserPageScripts final {
public:
    struct Switches {
        bool adHiding = true;
        bool popupBlocking = true;
    };

    // Every script of the page, joined by line feeds; it ends in `true`,
    // so an answer of anything else means it did not run through.
    static QString contentFilter(Switches switches);

    // The element hiding rule the ad-hiding style holds.
    static QString adHidingStyle();
};

} // namespace korvel
