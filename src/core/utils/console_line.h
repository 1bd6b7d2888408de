#pragma once

#include <QString>
#include <cstdio>

namespace korvel {

// One line on the standard error stream, for steps that run before the
// logger is configured or that must be seen even when logging fails.
inline void consoleLine(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

} // namespace korvel
