/*
 * Prints one tool manager line, prefixed and unquoted, through qDebug.
 */
#include "core/binaries/binary_manager_console.h"

#include <QDebug>

namespace korvel {

void binaryManagerConsole(const QString& line) { qDebug().noquote() << QStringLiteral("[BinaryManager] ") + line; }

} // namespace korvel
