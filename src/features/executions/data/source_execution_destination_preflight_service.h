#pragma once

#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QCoroTask>
#include <QList>
#include <functional>

namespace korvel {

// Looks at the destinations of executions before any of them is stored.
class SourceExecutionDestinationPreflight {
public:
    virtual ~SourceExecutionDestinationPreflight() = default;
    // Fails with SourceExecutionDestinationPreflightException when one is refused.
    virtual QCoro::Task<> validate(QList<SourceExecutionAcceptance> acceptances) const = 0;
};

// Checks, before anything is stored, that no execution saves into a file and
// that the executions which create a library folder can write into their
// destination; the other folders are checked by their downloads.
class SourceExecutionDestinationPreflightService final : public SourceExecutionDestinationPreflight {
public:
    // True when files can be written into the folder.
    using DirectoryProbe = std::function<QCoro::Task<bool>(QString folder)>;
    // True when a file, not a folder, stands at the path.
    using FileProbe = std::function<QCoro::Task<bool>(QString path)>;

    SourceExecutionDestinationPreflightService(DirectoryProbe probe, FileProbe isFile)
        : m_probe(std::move(probe))
        , m_isFile(std::move(isFile))
    {
    }

    // Fails with SourceExecutionDestinationPreflightException ("missing_destination",
    // "destination_not_a_folder", "destination_not_writable"); each destination
    // is looked at once, in order.
    QCoro::Task<> validate(QList<SourceExecutionAcceptance> acceptances) const override;

private:
    DirectoryProbe m_probe;
    FileProbe m_isFile;
};

} // namespace korvel
