/*
 * Answers questions about installed tools by passing each one on to a shared BinaryManager, and
 * turns the asynchronous ffmpeg lookup into a plain function that can be called without awaiting.
 */
#include "core/binaries/binary_manager.h"
#include "core/utils/async/detach.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"

namespace korvel {

namespace {
class BinaryManagerRegistry final : public YtDlpToolRegistry {
public:
    explicit BinaryManagerRegistry(std::shared_ptr<BinaryManager> manager)
        : m_manager(std::move(manager)) {}

    QCoro::Task<std::optional<QString>> binaryPath(BinaryType type) override {
        // The local copy lives in the coroutine frame, so the manager outlives a suspended call
        // even if this registry is destroyed meanwhile.
        const auto manager = m_manager;
        auto asking = manager->getBinaryPath(type);
        co_return co_await std::move(asking);
    }
    QCoro::Task<std::optional<QString>> version(BinaryType type) override {
        const auto manager = m_manager;
        auto asking = manager->getVersion(type);
        co_return co_await std::move(asking);
    }
    QCoro::Task<bool> repair(BinaryType type) override {
        const auto manager = m_manager;
        auto asking = manager->triggerRepair(type);
        co_return co_await std::move(asking);
    }

private:
    std::shared_ptr<BinaryManager> m_manager;
};
} // namespace

std::shared_ptr<YtDlpToolRegistry> toolRegistryOver(std::shared_ptr<BinaryManager> manager) {
    return std::make_shared<BinaryManagerRegistry>(std::move(manager));
}

// The returned function yields an empty value until the lookup has finished, and the value is not
// refreshed later.
std::function<std::optional<QString>()> learnedFfmpegPath(std::shared_ptr<YtDlpToolRegistry> tools) {
    auto path = std::make_shared<std::optional<QString>>();
    // State comes in as parameters, which the coroutine frame keeps; captures would die with the
    // closure when the outer function returns.
    auto learn = [](std::shared_ptr<YtDlpToolRegistry> registry,
                    std::shared_ptr<std::optional<QString>> into) -> QCoro::Task<> {
        auto asking = registry->binaryPath(BinaryType::ffmpeg);
        *into = co_await std::move(asking);
    };
    detach(learn(std::move(tools), path), nullptr);
    return [path] { return *path; };
}

} // namespace korvel
