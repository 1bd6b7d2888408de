/*
 * Collects the folders to check from the acceptances, then probes them one after another until one
 * fails. Collecting finishes before the first probe starts, so a missing destination is reported
 * ahead of a folder that cannot be written.
 */
#include "features/source_execution/domain/source_execution_destination_preflight_service.h"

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
        // Compared as trimmed text in first-seen order: " /a", "/a" and "/b" give two probes,
        // while "/a" and "/a/" count as two folders.
        if (!destinations.contains(destination))
            destinations << destination;
    }
    // Empty when no acceptance wants a library folder; validate then succeeds without a probe.
    return destinations;
}

QCoro::Task<> probeDestinationsInOrder(SourceExecutionDestinationPreflightService::DirectoryProbe probe,
                                       QStringList destinations)
{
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
    // The probe is copied into the task, which may outlive this service.
    auto probing = probeDestinationsInOrder(m_probe, libraryFolderDestinations(acceptances));
    co_await std::move(probing);
}

} // namespace korvel
