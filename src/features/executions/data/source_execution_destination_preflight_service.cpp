#include "features/executions/data/source_execution_destination_preflight_service.h"

#include "features/source_execution/domain/source_execution_destination_preflight_exception.h"

#include <QStringList>

namespace korvel {

namespace {

// The distinct destinations of the acceptances that create a library folder.
QStringList libraryFolderDestinations(const QList<SourceExecutionAcceptance>& acceptances)
{
    QStringList destinations;
    for (const SourceExecutionAcceptance& acceptance : acceptances) {
        if (!acceptance.organization.wantsLibraryFolder())
            continue;
        const QString destination = acceptance.organization.destinationPath.value_or(QString()).trimmed();
        if (destination.isEmpty())
            throw SourceExecutionDestinationPreflightException(QStringLiteral("missing_destination"));
        if (!destinations.contains(destination))
            destinations << destination;
    }
    return destinations;
}

// The distinct destinations of every acceptance that names one.
QStringList namedDestinations(const QList<SourceExecutionAcceptance>& acceptances)
{
    QStringList destinations;
    for (const SourceExecutionAcceptance& acceptance : acceptances) {
        const QString destination = acceptance.organization.destinationPath.value_or(QString()).trimmed();
        if (!destination.isEmpty() && !destinations.contains(destination))
            destinations << destination;
    }
    return destinations;
}

QCoro::Task<> probeDestinationsInOrder(SourceExecutionDestinationPreflightService::DirectoryProbe probe,
                                       SourceExecutionDestinationPreflightService::FileProbe isFile,
                                       QStringList named, QStringList destinations)
{
    // A file where the folder should be is refused as the header start refuses it.
    for (const QString& destination : named) {
        auto looking = isFile(destination);
        if (co_await std::move(looking))
            throw SourceExecutionDestinationPreflightException(QStringLiteral("destination_not_a_folder"));
    }
    for (const QString& destination : destinations) {
        auto probing = probe(destination);
        const bool writable = co_await std::move(probing);
        if (!writable)
            throw SourceExecutionDestinationPreflightException(QStringLiteral("destination_not_writable"));
    }
}

} // namespace

QCoro::Task<> SourceExecutionDestinationPreflightService::validate(QList<SourceExecutionAcceptance> acceptances) const
{
    // The probes are copied into the task, which may outlive this service.
    QStringList destinations = libraryFolderDestinations(acceptances);
    auto probing = probeDestinationsInOrder(m_probe, m_isFile, namedDestinations(acceptances), std::move(destinations));
    co_await std::move(probing);
}

} // namespace korvel
