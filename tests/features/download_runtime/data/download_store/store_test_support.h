#pragma once

#include "core/database/app_database.h"
#include "core/platform/timer_source.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "support/task_wait.h"

#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

namespace korvel::test {

// A real database file in a folder of its own, with the datasource over it.
struct StoreFixture {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<DownloadLocalDataSource> local;

    StoreFixture();
    // The save folder of the rows made here.
    QString folder() const;
    // The values with a URL, file name, save folder and method filled in where missing.
    DownloadInsert withDefaults(DownloadInsert values) const;
    qint64 insert(DownloadStatus status = DownloadStatus::pending, DownloadInsert extra = {});
    Download row(qint64 id);
    DownloadStatus statusOf(qint64 id);
    void exec(const QString& sql, const SqlArgs& args = {});
    qint64 integer(const QString& sql, const SqlArgs& args = {});
};

// Fires every timer on the next turn of the event loop and remembers the delays asked for.
class ImmediateTimerSource final : public TimerSource {
public:
    std::unique_ptr<Handle> singleShot(Microseconds delay, Callback callback) override;
    std::unique_ptr<Handle> periodic(Microseconds interval, Callback callback) override;
    std::vector<Microseconds> delays;
};

} // namespace korvel::test
