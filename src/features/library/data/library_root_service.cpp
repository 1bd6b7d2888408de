#include "features/library/data/library_root_service.h"

#include "core/database/database_session.h"
#include "features/library/data/library_database_job.h"
#include "features/library/data/library_root_move.h"
#include "features/library/domain/library_path_policy.h"

namespace korvel {

const QString LibraryRootService::confirmedRootKey = QStringLiteral("dunvale_library_confirmed_root_v1");
const QString LibraryRootService::rootOperationKey = QStringLiteral("dunvale_library_root_operation_v1");

LibraryRootService::LibraryRootService(std::shared_ptr<AppDatabase> database, std::optional<QString> homeFolder)
    : m_database(std::move(database))
    , m_homeFolder(std::move(homeFolder))
{
}

// Folders are compared as written on this system: letter case counts on Linux.
QString LibraryRootService::identity(const QString& folder)
{
    return LibraryPathPolicy::canonical(folder);
}

QCoro::Task<bool> LibraryRootService::isConfirmed(QString folder) const
{
    const auto answer = co_await runLibraryJob<bool>(m_database, [folder](DatabaseSession& s) {
        if (LibraryRootMove::isPending(s))
            return false;
        LibraryRootMove::restoreDetachedAssets(s);
        const std::optional<QString> stored = s.getSetting(confirmedRootKey);
        return stored && *stored == identity(folder);
    });
    co_return answer.isSuccess() && answer.dataOrThrow();
}

QCoro::Task<std::optional<QString>> LibraryRootService::confirmedRoot() const
{
    const auto answer = co_await runLibraryJob<std::optional<QString>>(
        m_database, [](DatabaseSession& s) { return s.getSetting(confirmedRootKey); });
    co_return answer.isSuccess() ? answer.dataOrThrow() : std::nullopt;
}

QCoro::Task<Result<LibraryRootService::Done>> LibraryRootService::confirm(QString folder) const
{
    const std::optional<QString> home = m_homeFolder;
    return runLibraryJob<Done>(m_database, [folder, home](DatabaseSession& s) {
        LibraryRootMove::confirmRoot(s, folder, home);
        return Done{};
    });
}

QCoro::Task<Result<LibraryRootService::Done>> LibraryRootService::changeRoot(bool copy, QString folder) const
{
    const std::optional<QString> home = m_homeFolder;
    return runLibraryJob<Done>(m_database, [copy, folder, home](DatabaseSession& s) {
        LibraryRootMove::changeRoot(s, copy, folder, home);
        return Done{};
    });
}

} // namespace korvel
