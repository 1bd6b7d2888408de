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

} // namespace korvel::test
