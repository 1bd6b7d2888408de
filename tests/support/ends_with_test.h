#pragma once

#include <QProcess>

namespace korvel::test {

// A helper server the test starts (a display, a bus) is sent SIGTERM when
// the test process dies, so a test killed on its time limit leaves none
// of them running behind it.
void endWithTheTest(QProcess& process);

} // namespace korvel::test
