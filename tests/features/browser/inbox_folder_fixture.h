#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace korvel::test {

// A support folder of its own with a private inbox in it, and the reads and
// writes the companion browser would do there.
struct InboxFolder {
    QTemporaryDir support;
    QString folder = support.path() + QStringLiteral("/inbox");

    InboxFolder() { ::mkdir(QFile::encodeName(folder).constData(), 0700); }
    QString path(const QString& name) const { return folder + u'/' + name; }
    bool has(const QString& name) const {
        return QFileInfo(path(name)).exists() || QFileInfo(path(name)).isSymLink();
    }
    bool write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray bytesOf(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList entries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }
};

} // namespace korvel::test
