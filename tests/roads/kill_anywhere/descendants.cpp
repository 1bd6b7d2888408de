#include "descendants.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace korvel::test {

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent named in /proc/<pid>/stat, after the command name in brackets,
// which may itself hold spaces and brackets.
qint64 parentOf(const QByteArray& stat) {
    const qsizetype close = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

} // namespace

QList<Descendant> descendantsOf(qint64 root) {
    QHash<qint64, qint64> parents;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number)
            parents.insert(pid, parentOf(readAll(proc.filePath(name + QStringLiteral("/stat")))));
    }
    QList<Descendant> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (qint64 up = it.value(); up > 1; up = parents.value(up)) {
            if (up != root)
                continue;
            Descendant child{it.key(), {}};
            for (const QByteArray& part : readAll(QStringLiteral("/proc/%1/cmdline").arg(it.key())).split('\0'))
                if (!part.isEmpty())
                    child.arguments << QString::fromLocal8Bit(part);
            found << child;
            break;
        }
    }
    return found;
}

} // namespace korvel::test
