/*
 * File helpers for tests, plus a redirect of the XDG variables. The writers report failure through
 * QTest's macros, which return only from the helper itself, so the caller carries on after the
 * failure is recorded.
 */
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace korvel::test {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY2(QDir().mkpath(QFileInfo(path).absolutePath()), qPrintable(path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void writeExecutable(const QString& path, const QByteArray& bytes)
{
    writeFile(path, bytes);
    QFile file(path);
    // Adds the owner's execute bit to the permissions the file already has.
    QVERIFY2(file.setPermissions(file.permissions() | QFileDevice::ExeOwner), qPrintable(path));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void isolateXdgFolders(const QString& root)
{
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOWNLOAD_DIR"}) {
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        // Changes the whole process's environment, so later tests and child processes see it too.
        qputenv(name, folder.toUtf8());
    }
}

} // namespace korvel::test
