#pragma once

#include "core/providers/async_value.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "store_test_support.h"

#include <QHash>
#include <QStringList>

namespace korvel::test {

class FixedCreationScopes final : public DownloadCreationScopes {
public:
    std::optional<DownloadSourceIdentityScope> identity;
    std::optional<LibraryFiling> library;
    std::optional<DownloadSourceIdentityScope> currentSourceIdentity() override { return identity; }
    std::optional<LibraryFiling> currentLibraryOrganization() override { return library; }
};

// Records what the repository asked to forget or to send.
class RecordingCollaborators final : public BrowserDirectRequestVault,
                                     public DaemonDownloadOwnershipService {
public:
    QList<qint64> removedRequests;
    QList<std::pair<qint64, int>> priorities;
    QCoro::Task<std::optional<BrowserDirectRequestContext>> read(qint64, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<BrowserDirectRequestContext>> consumeOneShotPost(qint64, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<> remove(qint64 downloadId) override {
        removedRequests << downloadId;
        co_return;
    }
    QCoro::Task<> setPriority(qint64 downloadId, int daemonPriority) override {
        priorities.push_back({downloadId, daemonPriority});
        co_return;
    }
};

// A repository over a real database file, with every warning collected.
struct RepositoryFixture : StoreFixture {
    std::shared_ptr<ImmediateTimerSource> timers = std::make_shared<ImmediateTimerSource>();
    QStringList warnings;
    DownloadRepositoryDeps deps;

    RepositoryFixture() {
        deps.localDataSource = local;
        deps.timers = timers;
        deps.log = [this](LogLevel, const QString& line) { warnings << line; };
    }
    std::shared_ptr<DownloadRepositoryImpl> repository() {
        return std::make_shared<DownloadRepositoryImpl>(deps);
    }
};

NewDownload newDownload(const QString& savePath,
                        const QString& url = QStringLiteral("http://127.0.0.1/clip.mp4"));

// The AppException a failure carries, or null.
const AppException* appError(const std::exception_ptr& error);

// "success", the message of the AppException a failure carries, or the error's text.
template <class T> QString outcome(const Result<T>& result) {
    if (result.isSuccess())
        return QStringLiteral("success");
    const auto* app = appError(result.exceptionOrNull());
    return app ? app->message() : errorText(result.exceptionOrNull());
}

// Never answers until the signal fires.
QCoro::Task<bool> silentProbe(std::shared_ptr<FlightSignal> release);

} // namespace korvel::test
