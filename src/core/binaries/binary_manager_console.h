#pragma once

#include <QString>

namespace korvel {

// A developer's line of the tool manager on the debug output.
void binaryManagerConsole(const QString& line);

} // namespace korvel
