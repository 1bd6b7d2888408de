/*
 * Makes the kernel signal the child process when its parent ends, set between fork and exec.
 */
#include "support/ends_with_test.h"

#include <csignal>
#include <sys/prctl.h>

namespace korvel::test {

void endWithTheTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace korvel::test
