#pragma once

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <optional>

namespace korvel::test {

// A stand-in for gallery-dl in `folder`: records its arguments, one a line,
// in "<name>.args", then runs `body` as a shell script.
inline QString writeFakeGalleryTool(const QString& folder, const QString& name, const QString& body)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + QDir(folder).filePath(name + ".args").toUtf8() + "\"\n"
               + body.toUtf8() + "\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

inline QStringList recordedGalleryToolArguments(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name + ".args"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

// A tool lookup that answers `path` at once.
inline QCoro::Task<std::optional<QString>> pathTask(std::optional<QString> path)
{
    co_return path;
}

} // namespace korvel::test
