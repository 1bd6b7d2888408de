/*
 * Declares the shared setup for history tests: a database, a hand-driven timer source and a
 * repository wired to both. Tests add rows with the insert helpers, change them with raw SQL, then
 * load pages and compare entry keys. The fixture owns everything, so it must outlive whatever a
 * test builds on its repository.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "features/home/data/download_history_repository.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

// A real database file in a temporary folder with the history repository over it.
struct HistoryFixture {
    // Must stay the first member: members are destroyed in reverse order, so the folder is removed
    // last.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    // Time moves when a test advances it, so delays can be checked to the millisecond.
    std::shared_ptr<ManualTimerSource> timers;
    std::shared_ptr<DownloadHistoryRepository> repository;

    HistoryFixture();
    ~HistoryFixture();

    // Runs SQL on the worker and waits.
    void exec(const QString& sql, const SqlArgs& args = {});
    qint64 scalar(const QString& sql, const SqlArgs& args = {});

    // Default values describe a finished ordinary download, so a test sets just the fields it is
    // about.
    struct Row {
        QString url = QStringLiteral("https://example.com/v");
        QString filename = QStringLiteral("clip.mp4");
        QString status = QStringLiteral("completed");
        qint64 createdAt = 1'700'000'000;
        std::optional<QString> title;
        std::optional<QString> uploader;
        std::optional<QString> playlistId;
        std::optional<qint64> playlistIndex;
        QString method = QStringLiteral("ytdlp");
        std::optional<QString> sourceKind;
        std::optional<QString> sourceSelectionId;
        qint64 totalBytes = 0;
        bool vaulted = false;
    };
    qint64 insert(const Row& row);
    // `count` ordinary completed downloads, one second apart, in one transaction.
    void insertMany(int count, qint64 firstCreatedAt = 1'600'000'000, const QString& status = QStringLiteral("completed"));
    void insertExecution(const QString& id, const QString& state, const QString& projection = QStringLiteral("group"),
                         const std::optional<QString>& sourcePlaylistId = {}, qint64 createdAt = 1'700'000'500);

    DownloadHistoryPage page(const DownloadHistoryQuery& query, bool count = true);
    QStringList keys(const DownloadHistoryPage& page) const;
};

} // namespace korvel::test
