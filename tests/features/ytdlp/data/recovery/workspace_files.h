/*
 * Writes and reads whole files for the tests, creating parent folders first; a failed write aborts
 * the run, while a file that cannot be opened reads as empty.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace korvel::test {

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace korvel::test
