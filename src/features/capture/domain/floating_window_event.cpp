/*
 * Turns a popup call, a method name with a JSON argument, into one typed event by trying the known
 * names in turn. An argument that is no object counts as an empty one, so calls that need no
 * members still succeed. The auto-hide call gives no event here and has its own test at the end.
 */
#include "features/capture/domain/floating_window_event.h"

#include "core/utils/json_fields.h"

namespace korvel {

namespace {

// Lets the path check below treat an empty path like a missing one.
std::optional<QString> nonEmpty(std::optional<QString> text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

std::optional<FloatingWindowEvent> parseFloatingWindowEvent(const QString& method, const Json& argument) {
    using namespace JsonFields;
    const Json args = argument.is_object() ? argument : Json::object();
    if (method == u"onDownloadClicked") {
        const std::optional<QString> url = optionalText(args, "url");
        if (!url)
            return std::nullopt;
        // A call that leaves out directDownload means true, matching the default in
        // DownloadClicked.
        return DownloadClicked{*url, optionalText(args, "operationId"), optionalText(args, "presetKey"),
                               optionalBool(args, "directDownload").value_or(true)};
    }
    if (method == u"onSnoozeSelected") {
        // Uses the same lookup as saved records, so "untilEndOfDay" is accepted here too and
        // becomes oneDay.
        const auto duration = snoozeDurationFromWire(optionalText(args, "duration"));
        if (!duration)
            return std::nullopt;
        return SnoozeSelected{*duration};
    }
    if (method == u"onMenuOpenApp")
        return MenuOpenAppRequested{};
    if (method == u"onMenuOpenSettings")
        return MenuOpenSettingsRequested{};
    if (method == u"onPositionChanged") {
        const Json* x = member(args, "x");
        const Json* y = member(args, "y");
        const Json* monitor = member(args, "monitorId");
        // The types are tested by hand, so a wrong one gives none instead of throwing. The values
        // are only checked; the event does not carry them.
        if (x && x->is_number() && y && y->is_number() && monitor && monitor->is_string())
            return PositionChanged{};
        return std::nullopt;
    }
    if (method == u"onPopupDismissed")
        return PopupDismissed{optionalText(args, "url")};
    if (method == u"onThumbnailClicked" || method == u"onOpenInAppClicked") {
        const std::optional<QString> url = optionalText(args, "url");
        if (!url)
            return std::nullopt;
        if (method == u"onThumbnailClicked")
            return ThumbnailClicked{*url};
        return OpenInAppClicked{*url};
    }
    if (method == u"onOpenSavedFolder" || method == u"onPlayFile") {
        const std::optional<QString> path = nonEmpty(optionalText(args, "path"));
        if (!path)
            return std::nullopt;
        if (method == u"onOpenSavedFolder")
            return OpenSavedFolderClicked{*path};
        return PlayFileClicked{*path};
    }
    return std::nullopt;
}

bool isPopupAutoHiddenMethod(const QString& method) { return method == u"onPopupAutoHidden"; }

} // namespace korvel
