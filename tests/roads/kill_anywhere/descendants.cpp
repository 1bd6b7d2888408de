#include "descendants.h"

#include <QDir>
#include <QFile>

namespace korvel::test {

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The children of every thread of `pid`: a child started from another thread
// than the first is listed under that thread only.
QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QByteArray& child : readAll(tasks.filePath(task + QStringLiteral("/children"))).split(' '))
            if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                children << id;
    return children;
}

} // namespace

// Walks down from the root rather than reading every process of the machine
// for its parent: a step that runs for a few milliseconds (a metadata embed)
// would end between two scans of a busy machine's whole process table.
QList<Descendant> descendantsOf(qint64 root) {
    QList<Descendant> found;
    QList<qint64> pending = childrenOf(root);
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeFirst();
        Descendant child{pid, {}};
        for (const QByteArray& part : readAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0'))
            if (!part.isEmpty())
                child.arguments << QString::fromLocal8Bit(part);
        found << child;
        pending << childrenOf(pid);
    }
    return found;
}

qint64 readOffset(qint64 pid, const QString& path) {
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(descriptors.filePath(fd)) != path)
            continue;
        for (const QByteArray& line : readAll(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd)).split('\n'))
            if (line.startsWith("pos:"))
                return line.mid(4).trimmed().toLongLong();
    }
    return -1;
}

bool processEnded(qint64 pid) {
    // The state follows the name, which is in parentheses and may hold blanks.
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype after = stat.lastIndexOf(") ");
    return after < 0 || stat.mid(after + 2, 1) == "Z" || stat.mid(after + 2, 1) == "X";
}

} // namespace korvel::test
