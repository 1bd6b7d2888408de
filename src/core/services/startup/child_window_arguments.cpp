/*
 * Recognises a child window by its process arguments, picks out its id and argument text, and
 * parses that text separately.
 */
#include "core/services/startup/child_window_arguments.h"

namespace korvel {

bool isDesktopMultiWindowEngine(const QStringList& arguments)
{
    return arguments.size() >= 3 && arguments.first() == QLatin1String("multi_window");
}

std::optional<ChildWindowController> childWindowControllerFrom(const QStringList& arguments)
{
    if (!isDesktopMultiWindowEngine(arguments))
        return std::nullopt;
    // The check above ensures that both positions exist; further arguments are ignored.
    return ChildWindowController{arguments.at(1), arguments.at(2)};
}

std::optional<Json> parseChildWindowArguments(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    Json parsed = parseJsonLenient(text.toUtf8());
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

} // namespace korvel
