#pragma once

#include <QFile>
#include <QList>

namespace korvel::test {

// The resident memory of a process in KiB, this one's by default, from
// /proc; 0 when the process is gone.
inline qint64 residentKiB(qint64 pid = 0) {
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The anonymous memory of a process in KiB (heap, stacks, private maps;
// no mapped files), from /proc; 0 when the process is gone.
inline qint64 anonymousKiB(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Anonymous:"))
            return line.mid(10).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace korvel::test
