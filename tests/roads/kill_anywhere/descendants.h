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

} // namespace korvel::test
