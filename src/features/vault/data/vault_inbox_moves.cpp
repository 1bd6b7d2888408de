/*
 * Moves completed downloads whose save path lies in the vault's inbox into the vault, one after
 * another, and passes the scratch sweep on to the path resolver. The rows come from a single
 * database read; the move service then handles each by its id, under one shared key.
 */
#include "features/vault/data/vault_inbox_moves.h"

#include "core/database/app_database.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/media_types/domain/vault_download_paths.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_path_resolver.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace korvel::vault {

VaultInboxMoves::VaultInboxMoves(std::shared_ptr<const VaultPathResolver> paths,
                                 std::shared_ptr<VaultMoveService> moves, std::shared_ptr<AppDatabase> database)
    : m_paths(std::move(paths))
    , m_moves(std::move(moves))
    , m_database(std::move(database)) {
    // Checked once here, because the methods use all three pointers without a test.
    if (!m_paths || !m_moves || !m_database)
        throw std::invalid_argument("VaultInboxMoves needs the vault paths, the moves and the database");
}

QCoro::Task<> VaultInboxMoves::sweepScratch() {
    const auto paths = m_paths;
    co_await paths->sweepTmp();
}

QCoro::Task<> VaultInboxMoves::moveCompletedIntoVault(std::shared_ptr<const SecretBytes> key,
                                                      std::function<void()> active) {
    const auto paths = m_paths;
    const auto moves = m_moves;
    const auto database = m_database;
    auto readCompleted = [](DatabaseSession& s) { return DownloadSql::getDownloadsByStatus(s, QStringLiteral("completed")); };
    const std::vector<TableRow> rows = co_await database->run(std::move(readCompleted));
    // Nothing is caught in this loop: a move that throws ends it, and the remaining rows are not
    // tried in this call.
    for (const TableRow& row : rows) {
        const QString savePath = row.text(QStringLiteral("save_path"));
        if (!VaultDownloadDestination::isInboxPath(savePath, paths->inboxDir()))
            continue;
        // The two numbers are dropped. The callback must not be empty, since calling an empty
        // std::function throws.
        auto touched = [active](int, int) { active(); };
        const VaultMoveOutcome outcome = co_await moves->moveToVault(row.integer(QStringLiteral("id")), key, touched);
        // Hidden and system entries count as content, so a folder that still holds a dotfile
        // stays.
        if (outcome.kind == VaultMoveOutcome::Kind::success && QFileInfo(savePath).isDir() &&
            QDir(savePath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QDir().rmdir(savePath);
    }
}

} // namespace korvel::vault
