#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Recorded gallery-dl dumps of Instagram profile listings.
namespace korvel::test::InstagramDumps {

// Two posts, a file record nobody announced, and a post known only by its link.
QByteArray recorded();

struct Failing {
    const char* name;
    QByteArray dump;
    QString failure;
};
QList<Failing> failing();

} // namespace korvel::test::InstagramDumps
