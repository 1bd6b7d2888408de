#pragma once

#include <QFile>
#include <QList>

namespace korvel::test {

// The figure in KiB after `key` in a /proc file of lines "Key:   123 kB";
// 0 when the file or the line is missing.
inline qint64 procFigureKiB(const QString& path, const QByteArray& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The resident memory of a process in KiB, this one's by default, from
// /proc; 0 when the process is gone.
inline qint64 residentKiB(qint64 pid = 0) {
    return procFigureKiB(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"),
                         "VmRSS:");
}

// The anonymous memory of a process in KiB (heap, stacks, private maps;
// no mapped files), from /proc; 0 when the process is gone.
inline qint64 anonymousKiB(qint64 pid) {
    return procFigureKiB(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Anonymous:");
}

} // namespace korvel::test
