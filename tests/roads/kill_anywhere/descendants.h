#pragma once

#include <QList>
#include <QStringList>

namespace korvel::test {

// A running process below another one, as /proc shows it.
struct Descendant {
    qint64 pid = 0;
    QStringList arguments;
};

// Every process whose parent chain leads to `root`, with its command line.
QList<Descendant> descendantsOf(qint64 root);

// How far the process has read into the file at `path` (its canonical
// path), by the offset of the first of its descriptors open on it; -1 while
// none is.
qint64 readOffset(qint64 pid, const QString& path);

// The process has ended: it is gone, or only its exit status is left.
bool processEnded(qint64 pid);

} // namespace korvel::test
