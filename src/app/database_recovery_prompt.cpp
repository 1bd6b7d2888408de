/*
 * Drives the damaged-database notice through its states. check() opens the database and fills the
 * problem and the file when there is damage; setAside() starts a coroutine that ends with either
 * the kept path or a failure text; dismiss() closes the notice once a path is there. One changed
 * signal serves all the properties.
 */
#include "app/database_recovery_prompt.h"

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"

#include <QPointer>
#include <sqlite3.h>

namespace korvel {

DatabaseRecoveryPrompt::DatabaseRecoveryPrompt(std::shared_ptr<AppDatabase> database, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database)) {}

QCoro::Task<> DatabaseRecoveryPrompt::check() {
    // The prompt may be destroyed during the wait: the guard tells, and the local pointer keeps
    // the database alive without the member.
    const QPointer<DatabaseRecoveryPrompt> life(this);
    const auto database = m_database;
    auto checking = database->checkOpen();
    const std::optional<DatabaseDamage> damage = co_await std::move(checking);
    if (!life || !damage)
        co_return;
    appLogger().error(QStringLiteral("The database file is %1: %2")
                          .arg(damage->code == SQLITE_NOTADB ? QStringLiteral("not a database") : QStringLiteral("damaged"),
                               damage->file));
    // Any code other than SQLITE_NOTADB counts as damage, SQLITE_CORRUPT for example.
    m_problem = damage->code == SQLITE_NOTADB ? Problem::NotADatabase : Problem::Damaged;
    m_file = damage->file;
    Q_EMIT changed();
}

void DatabaseRecoveryPrompt::setAside() {
    // Refused while a move runs, when nothing is wrong and once a file was kept. After a failure
    // m_keptAt is still empty, so the user can try again.
    if (m_busy || m_problem == Problem::None || !m_keptAt.isEmpty())
        return;
    detach(runSetAside(), this);
}

void DatabaseRecoveryPrompt::dismiss() {
    if (m_keptAt.isEmpty())
        return;
    m_problem = Problem::None;
    Q_EMIT changed();
}

QCoro::Task<> DatabaseRecoveryPrompt::runSetAside() {
    const QPointer<DatabaseRecoveryPrompt> life(this);
    // Set before the first wait, so a second press finds it and is refused.
    m_busy = true;
    m_failure.clear();
    Q_EMIT changed();
    const auto database = m_database;
    std::optional<QString> kept;
    QString failure;
    // The outcome goes into locals, since the members may be touched only after the guard has
    // shown that the prompt still lives.
    try {
        auto moving = database->setAsideAndStartFresh();
        kept = co_await std::move(moving);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!life)
        co_return;
    m_busy = false;
    if (kept) {
        appLogger().warning(QStringLiteral("The damaged database file was kept as ") + *kept +
                            QStringLiteral("; a new database was started"));
        // m_problem stays set, so the window can show where the file went until the user dismisses
        // the notice.
        m_keptAt = *kept;
    } else {
        appLogger().error(QStringLiteral("The damaged database file could not be set aside: ") + failure);
        m_failure = failure;
    }
    Q_EMIT changed();
}

} // namespace korvel
