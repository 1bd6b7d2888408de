#pragma once

#include <QString>

namespace korvel {

// Linux is `linuxDesktop`: moc reads headers with the compiler's GNU macros,
// where a bare `linux` is the number 1.
enum class DesktopAutoLaunchPlatform { windows, macos, linuxDesktop, unsupported };

enum class AutoLaunchStatus { loading, enabled, disabled, unavailable };

// "DesktopAutoLaunchPlatform." and "AutoLaunchStatus." followed by the name.
QString toString(DesktopAutoLaunchPlatform platform);
QString toString(AutoLaunchStatus status);

// What the screens show of the registration.
struct AutoLaunchState {
    AutoLaunchStatus status = AutoLaunchStatus::loading;
    bool isChanging = false;

    AutoLaunchState withStatus(AutoLaunchStatus next) const { return {next, isChanging}; }
    AutoLaunchState withChanging(bool changing) const { return {status, changing}; }
    bool operator==(const AutoLaunchState&) const = default;
};

} // namespace korvel
