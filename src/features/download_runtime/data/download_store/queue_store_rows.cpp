#include "features/download_runtime/data/download_store/queue_store_rows.h"

#include "features/download_runtime/domain/runtime/download_queue_store.h"

namespace korvel {

namespace {

class QueueStoreRows final : public StoredDownloadRows {
public:
    explicit QueueStoreRows(std::shared_ptr<DownloadQueueStore> store) : m_store(std::move(store)) {}

    QCoro::Task<std::optional<DownloadEntity>> wholeRow(qint64 id) override {
        // The store may go while the row is read: the read keeps its own.
        const std::shared_ptr<DownloadQueueStore> store = m_store;
        Result<DownloadEntity> read = co_await store->getDownloadById(id);
        if (read.isFailure())
            co_return std::nullopt;
        co_return std::move(*read.dataOrNull());
    }

private:
    std::shared_ptr<DownloadQueueStore> m_store;
};

} // namespace

std::shared_ptr<StoredDownloadRows> storedRowsOf(std::shared_ptr<DownloadQueueStore> store) {
    return std::make_shared<QueueStoreRows>(std::move(store));
}

} // namespace korvel
