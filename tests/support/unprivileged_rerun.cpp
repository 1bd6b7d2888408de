/*
 * When run as root, repeats the current test function in a forked child under the user "nobody"
 * and turns its exit status into a Rerun value. The child learns which function to run from an
 * environment variable that onlyTestFunction reads back; no longer being root, it gets notNeeded
 * here and does not fork again.
 */
#include "support/unprivileged_rerun.h"

#include <QCoreApplication>
#include <QTest>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace korvel::test {

namespace {
constexpr char kOnlyVariable[] = "KORVEL_TEST_ONLY";
}

QString onlyTestFunction() { return qEnvironmentVariable(kOnlyVariable); }

Rerun rerunUnprivileged(const QObject* testObject)
{
    if (::geteuid() != 0)
        return Rerun::notNeeded;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        qWarning("no user \"nobody\" to run the check as");
        return Rerun::failed;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    // Everything the child needs is built before fork(): after it, only
    // async-signal-safe calls until exec.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray function = QTest::currentTestFunction();
    const QByteArray only = QByteArray(kOnlyVariable) + '=' + testObject->metaObject()->className() + "::" + function;
    std::vector<QByteArray> variables{only, QByteArray("TMPDIR=/tmp")};
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        // Inherited entries of these two names are dropped so the child sees just the values set
        // above.
        if (!text.startsWith(QByteArray(kOnlyVariable) + '=') && !text.startsWith("TMPDIR="))
            variables.push_back(text);
    }
    std::vector<char*> envp;
    // These pointers reach into `variables`, which must stay unchanged until execve.
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};

    const pid_t child = ::fork();
    if (child < 0)
        return Rerun::failed;
    if (child == 0) {
        // Groups go first, since setuid gives up the right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            ::_exit(125);
        ::execve(program.constData(), argv, envp.data());
        ::_exit(126);
    }
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Rerun::passed : Rerun::failed;
}

} // namespace korvel::test
