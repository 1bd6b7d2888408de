#pragma once

#include <QStringList>

namespace korvel {

// How the main window was started.
struct AppLaunchIntent {
    enum class Mode { interactive, backgroundLiveWatch };
    Mode mode = Mode::interactive;

    // Background live-watch when any argument, trimmed and lower-cased, is "--background-live-watch".
    static AppLaunchIntent parse(const QStringList& arguments);
    bool startsHidden() const { return mode == Mode::backgroundLiveWatch; }
};

} // namespace korvel
