#pragma once

#include "core/binaries/single_flight.h"
#include "core/services/work_admission/process_admission_lease.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

class ProcessWorkAdmissionGate;

// Running conversions and tasks, as the quit confirmation counts them.
struct QuitWorkCounts {
    int conversions = 0;
    int tasks = 0;
    bool operator==(const QuitWorkCounts&) const = default;
};

// The confirmation step of quitting: asks while the running work keeps
// growing, and closes the work admission gate before the last count so no
// work can start unseen before the process ends.
class QuitWorkHandoff final {
public:
    using GateReader = std::function<ProcessWorkAdmissionGate*()>;
    using Measure = std::function<QCoro::Task<QuitWorkCounts>(bool admissionClosed)>;
    using Confirm = std::function<QCoro::Task<bool>(QuitWorkCounts measured, QuitWorkCounts accepted)>;

    QuitWorkHandoff(GateReader gate, Measure measure, Confirm confirm);

    // True when the process may quit (the quit lease is then normally held
    // by quitLease()); false when the user keeps the application open.
    // Calls while a hand-off runs share it.
    QCoro::Task<bool> run();
    // The quit lease taken by the last hand-off that answered true, if any.
    const AdmissionLease& quitLease() const { return *m_quitLease; }

private:
    static QCoro::Task<bool> handOff(GateReader gate, Measure measure, Confirm confirm,
                                     std::shared_ptr<AdmissionLease> heldLease);

    GateReader m_gate;
    Measure m_measure;
    Confirm m_confirm;
    std::shared_ptr<AdmissionLease> m_quitLease = std::make_shared<AdmissionLease>();
    SingleFlight<bool> m_running;
};

} // namespace korvel
