#pragma once

#include "core/services/diagnostics/native_crash_proof.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

// The run a proof is looked for: its process and the time from its start to
// the start of the next run.
struct CrashProofQuery {
    qint64 pid = 0;
    Instant start;
    Instant end;
    // A record at time t belongs to the run when start - 1 s <= t <= end.
    bool covers(Instant t) const { return t >= start - std::chrono::seconds(1) && t <= end; }
};

class CrashProofFinder {
public:
    virtual ~CrashProofFinder() = default;
    // Never fails: anything unreadable counts as no proof.
    virtual QCoro::Task<std::optional<NativeCrashProof>> find(CrashProofQuery query) = 0;
};

// Proof on Linux: the crash file our own signal handler left in the support
// folder, else a systemd-coredump entry of the journal when journalctl can
// read one.
class LinuxCrashProofFinder final : public CrashProofFinder {
public:
    // Runs journalctl with the arguments; none when it fails, is missing or
    // takes longer than its limit.
    using JournalQuery = std::function<QCoro::Task<std::optional<QString>>(QStringList arguments)>;

    LinuxCrashProofFinder(QString crashFolder, JournalQuery journal);

    // journalctl with a limit of 10 s.
    static JournalQuery systemJournal();

    QCoro::Task<std::optional<NativeCrashProof>> find(CrashProofQuery query) override;

    // What is read of a crash file at most.
    static constexpr qint64 maxCrashFileBytes = 256 * 1024;

private:
    std::optional<NativeCrashProof> fromCrashFile(const CrashProofQuery& query) const;

    QString m_crashFolder;
    JournalQuery m_journal;
};

} // namespace korvel
