#pragma once

#include "core/platform/clock.h"
#include "features/incidents/domain/incident_screen_ports.h"

#include <QCoroTask>
#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

class SupportLocalNotifier;

// What an incident note records once it is shown: a timeline line for each
// correction of what the user saw before, then the revision now seen. One
// recording per incident revision runs at a time, so a note opened twice in
// quick succession writes its correction lines once.
class IncidentSeenRecorder final : public IncidentSeenLog {
public:
    // The old text of a correction as the note shows it.
    using OldText = std::function<QString(const IncidentDto&, const IncidentCorrectionDto&)>;

    IncidentSeenRecorder(std::shared_ptr<SupportLocalNotifier> local, std::shared_ptr<const Clock> clock,
                         OldText oldText);

    QCoro::Task<> record(IncidentDto incident) override;

private:
    std::shared_ptr<SupportLocalNotifier> m_local;
    std::shared_ptr<const Clock> m_clock;
    OldText m_oldText;
    std::shared_ptr<QSet<QString>> m_recording = std::make_shared<QSet<QString>>();
};

} // namespace korvel
