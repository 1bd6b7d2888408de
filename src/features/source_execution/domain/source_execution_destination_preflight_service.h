#pragma once

#include "features/url_intake/domain/source_execution_acceptance.h"

#include <QCoroTask>
#include <QList>
#include <functional>

namespace korvel {

// Checks, before anything is stored, that the executions which create a
// library folder can write into their destination; the others are checked
// by their downloads.
class SourceExecutionDestinationPreflightService final {
public:
    // True when files can be written into the folder.
    using DirectoryProbe = std::function<QCoro::Task<bool>(QString folder)>;

    explicit SourceExecutionDestinationPreflightService(DirectoryProbe probe)
        : m_probe(std::move(probe))
    {
    }

    // Fails with SourceExecutionDestinationPreflightException ("missing_destination",
    // "destination_not_writable"); each destination is probed once, in order.
    QCoro::Task<> validate(QList<SourceExecutionAcceptance> acceptances) const;

private:
    DirectoryProbe m_probe;
};

} // namespace korvel
