#pragma once

#include "core/utils/json.h"
#include "features/capture/domain/capture_preferences.h"

#include <QString>
#include <optional>
#include <variant>

namespace korvel {

// What the user did in the popup, as the main window hears it.
struct DownloadClicked {
    QString url;
    std::optional<QString> operationId;
    std::optional<QString> presetKey;
    bool directDownload = true;
    bool operator==(const DownloadClicked&) const = default;
};
struct SnoozeSelected {
    SnoozeDuration duration;
    bool operator==(const SnoozeSelected&) const = default;
};
struct MenuOpenAppRequested {
    bool operator==(const MenuOpenAppRequested&) const = default;
};
struct MenuOpenSettingsRequested {
    bool operator==(const MenuOpenSettingsRequested&) const = default;
};
struct PositionChanged {
    bool operator==(const PositionChanged&) const = default;
};
struct PopupDismissed {
    std::optional<QString> url;
    bool operator==(const PopupDismissed&) const = default;
};
struct ThumbnailClicked {
    QString url;
    bool operator==(const ThumbnailClicked&) const = default;
};
struct OpenInAppClicked {
    QString url;
    bool operator==(const OpenInAppClicked&) const = default;
};
struct OpenSavedFolderClicked {
    QString path;
    bool operator==(const OpenSavedFolderClicked&) const = default;
};
struct PlayFileClicked {
    QString path;
    bool operator==(const PlayFileClicked&) const = default;
};

using FloatingWindowEvent =
    std::variant<DownloadClicked, SnoozeSelected, MenuOpenAppRequested, MenuOpenSettingsRequested, PositionChanged,
                 PopupDismissed, ThumbnailClicked, OpenInAppClicked, OpenSavedFolderClicked, PlayFileClicked>;

// The event a popup call stands for; none for an unknown method or a
// missing required member. A member of the wrong type throws
// JsonFieldTypeError, which the host logs.
std::optional<FloatingWindowEvent> parseFloatingWindowEvent(const QString& method, const Json& argument);
bool isPopupAutoHiddenMethod(const QString& method);

} // namespace korvel
