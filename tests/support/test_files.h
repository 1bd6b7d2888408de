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
// Points the XDG data, config, cache and download folders at folders made
// under `root`, so a test's app paths stay in its own temporary folder.
void isolateXdgFolders(const QString& root);

} // namespace korvel::test
