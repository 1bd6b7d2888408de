#pragma once

#include "core/utils/json.h"

#include <QStringList>
#include <optional>

namespace korvel {

// A process is a child window when it has at least three arguments and the
// first is exactly "multi_window"; the others are the window id and the
// window's argument text.
bool isDesktopMultiWindowEngine(const QStringList& arguments);

// What the main window hands a child: its id and its argument text.
struct ChildWindowController {
    QString windowId;
    QString argumentText;
};
std::optional<ChildWindowController> childWindowControllerFrom(const QStringList& arguments);

// The argument text as a JSON object; none when it is empty, not JSON or not an object.
std::optional<Json> parseChildWindowArguments(const QString& text);

} // namespace korvel
