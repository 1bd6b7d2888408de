#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace korvel {

class ProcessCancellation;

// A held share of the process's output capacity.
class ProcessAdmissionLease {
public:
    virtual ~ProcessAdmissionLease() = default;
    // Releases once; later calls do nothing.
    virtual void release() = 0;
};

// Disk space held against a volume for one output.
class DiskSpaceReservation {
public:
    virtual ~DiskSpaceReservation() = default;
    // Releases once; later calls do nothing.
    virtual void release() = 0;
};

// Admission is closed while an update installs or the application quits.
class ProcessWorkAdmissionClosed final : public std::runtime_error {
public:
    ProcessWorkAdmissionClosed()
        : std::runtime_error("Process work admission is closed")
    {
    }
};

// What media output work needs of the process work admission gate.
class ProcessWorkAdmissionGate {
public:
    virtual ~ProcessWorkAdmissionGate() = default;
    // Throws ProcessWorkAdmissionClosed while admission is closed.
    virtual std::shared_ptr<ProcessAdmissionLease> acquireLightOutput() = 0;
    // Waits in order for capacity; a completed cancellation ends the wait with
    // ProcessCancelledException.
    virtual QCoro::Task<std::shared_ptr<ProcessAdmissionLease>>
    acquireOutputPermit(std::shared_ptr<ProcessCancellation> cancellation, bool heavy,
                        std::optional<qint64> resumingDownloadId) = 0;
    // Keeps a writer's lease until that writer has settled.
    virtual void retainUnsettledOutput(const QString& key, std::shared_ptr<ProcessAdmissionLease> lease,
                                       std::function<void()> release) = 0;
};

// Admits every request at once; stands in until the application's gate is bound.
class AlwaysAdmittingGate final : public ProcessWorkAdmissionGate {
public:
    std::shared_ptr<ProcessAdmissionLease> acquireLightOutput() override;
    QCoro::Task<std::shared_ptr<ProcessAdmissionLease>>
    acquireOutputPermit(std::shared_ptr<ProcessCancellation> cancellation, bool heavy,
                        std::optional<qint64> resumingDownloadId) override;
    void retainUnsettledOutput(const QString& key, std::shared_ptr<ProcessAdmissionLease> lease,
                               std::function<void()> release) override;
};

} // namespace korvel
