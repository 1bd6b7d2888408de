#pragma once

#include <QStringList>

namespace korvel {

enum class AppLaunchMode { interactive, backgroundLiveWatch };

// How the main window was started.
struct AppLaunchIntent {
    AppLaunchMode mode = AppLaunchMode::interactive;

    // Background live-watch when any argument, trimmed and lower-cased, is "--background-live-watch".
    static AppLaunchIntent parse(const QStringList& arguments);
    bool startsHidden() const { return mode == AppLaunchMode::backgroundLiveWatch; }
};

} // namespace korvel
