/*
 * Looks for evidence that a given process crashed, first in the crash file named after its pid,
 * then in the systemd journal. find() returns at once when fromCrashFile() has a hit; otherwise it
 * builds journalctl arguments and hands them to the injected query, for which systemJournal()
 * supplies the real one. Either proof must fall within the time the query covers, since the system
 * can give the same pid to another process. Failures of the journal query end as no proof, not as
 * an exception.
 */
#include "core/services/diagnostics/crash_proof_finder.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/services/diagnostics/native_crash_handler.h"
#include "core/utils/process/process_helper.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

// The message id of systemd-coredump's "process dumped core" entries.
constexpr auto kCoredumpMessageId = "MESSAGE_ID=fc2e22bc6ee647b6b90729ab34a250b1";

// A regular file of this user, never through a link; at most `limit` bytes.
std::optional<QByteArray> readOwnFile(const QString& path, qint64 limit)
{
    // O_NOFOLLOW makes the open fail when the path is a link, and O_NONBLOCK keeps it from hanging
    // on a pipe without a writer. Type and owner are then checked on the descriptor, not the path,
    // so the file that was checked is the one that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // After a successful open the QFile closes the descriptor; until then each failing path has to
    // close it itself.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.read(limit);
}

// journalctl reads "@" and a number as seconds since 1970, whatever the local time zone.
QString epochArgument(Instant instant)
{
    return QLatin1Char('@') + QString::number(toSecondsSinceEpoch(instant));
}

} // namespace

LinuxCrashProofFinder::LinuxCrashProofFinder(QString crashFolder, JournalQuery journal)
    : m_crashFolder(std::move(crashFolder))
    , m_journal(std::move(journal))
{
}

LinuxCrashProofFinder::JournalQuery LinuxCrashProofFinder::systemJournal()
{
    // The lambda captures nothing, so its coroutine does not depend on the function object staying
    // alive while journalctl runs.
    return [](QStringList arguments) -> QCoro::Task<std::optional<QString>> {
        try {
            auto running = ProcessHelper::runDirectWithTimeout(QStringLiteral("journalctl"), std::move(arguments),
                                                               std::chrono::seconds(10));
            const ProcessResult result = co_await std::move(running);
            if (result.exitCode != 0)
                co_return std::nullopt;
            co_return result.stdoutText;
        } catch (...) {
            appLogger().debug(QStringLiteral("Crash journal not read: ") + errorText(std::current_exception()));
            co_return std::nullopt;
        }
    };
}

std::optional<NativeCrashProof> LinuxCrashProofFinder::fromCrashFile(const CrashProofQuery& query) const
{
    if (m_crashFolder.isEmpty())
        return std::nullopt;
    const auto bytes = readOwnFile(QDir(m_crashFolder).filePath(nativeCrashFileName(query.pid)), maxCrashFileBytes);
    if (!bytes)
        return std::nullopt;
    auto proof = parseCrashFile(QString::fromUtf8(*bytes));
    if (!proof || !query.covers(proof->at))
        return std::nullopt;
    return proof;
}

QCoro::Task<std::optional<NativeCrashProof>> LinuxCrashProofFinder::find(CrashProofQuery query)
{
    if (auto proof = fromCrashFile(query))
        co_return proof;
    // Without a journal query the crash file is the only source.
    if (!m_journal)
        co_return std::nullopt;
    // The arguments carry whole seconds, so the window is widened by one second on both sides to
    // keep entries near its edges: a query from 1000 s to 1060 s asks for @999 to @1061. The
    // covers() check below then applies the query's own bounds.
    QStringList arguments{QStringLiteral("--no-pager"), QStringLiteral("--output=json"),
                          QString::fromLatin1(kCoredumpMessageId),
                          QStringLiteral("COREDUMP_PID=") + QString::number(query.pid),
                          QStringLiteral("--since=") + epochArgument(query.start - std::chrono::seconds(1)),
                          QStringLiteral("--until=") + epochArgument(query.end + std::chrono::seconds(1))};
    try {
        auto asking = m_journal(std::move(arguments));
        const std::optional<QString> output = co_await std::move(asking);
        if (!output || output->trimmed().isEmpty())
            co_return std::nullopt;
        auto proof = parseCoredumpJournal(*output, query.pid);
        if (!proof || !query.covers(proof->at))
            co_return std::nullopt;
        co_return proof;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace korvel
