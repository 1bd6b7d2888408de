#include "features/library/data/library_root_service.h"

#include "core/database/database_session.h"
#include "features/library/data/library_database_job.h"
#include "features/library/data/library_root_move.h"
#include "features/library/domain/library_path_policy.h"
#include "features/settings/data/app_settings_queries.h"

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
    // The job and its task are named: GCC 12 destroys a temporary that
    // captures a QString twice when it sits in a co_await expression.
    auto job = [folder](DatabaseSession& s) {
        if (LibraryRootMove::isPending(s))
            return false;
        LibraryRootMove::restoreDetachedAssets(s);
        const std::optional<QString> stored = AppSettingsSql::getSetting(s, confirmedRootKey);
        return stored && *stored == identity(folder);
    };
    auto asking = runLibraryJob<bool>(m_database, std::move(job));
    const auto answer = co_await std::move(asking);
    co_return answer.isSuccess() && answer.dataOrThrow();
}

QCoro::Task<std::optional<QString>> LibraryRootService::confirmedRoot() const
{
    auto reading = runLibraryJob<std::optional<QString>>(
        m_database, [](DatabaseSession& s) { return AppSettingsSql::getSetting(s, confirmedRootKey); });
    const auto answer = co_await std::move(reading);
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
