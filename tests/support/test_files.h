#pragma once

#include <QByteArray>
#include <QString>

namespace korvel::test {

// Writes `bytes` as the whole file, making its folder first; a failure fails
// the running test.
void writeFile(const QString& path, const QByteArray& bytes);
// The same, and the owner may run it.
void writeExecutable(const QString& path, const QByteArray& bytes);
// The file's bytes, or empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace korvel::test
