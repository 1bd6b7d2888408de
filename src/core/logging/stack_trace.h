#pragma once

#include <QStringList>

namespace korvel {

// Frames of a call stack, innermost first, as readable texts.
using StackTrace = QStringList;

// The stack at the call, without this function's own frame.
StackTrace currentStackTrace();

} // namespace korvel
