/*
 * Presents the conversion engine's DeepFilter service to the studio as its denoise engine, passing
 * the one question the studio asks, where the installed engine lies, straight on to the service.
 */
#include "features/studio/wiring/studio_denoise_engine.h"

#include "core/utils/required_port.h"
#include "features/conversion/data/deep_filter_service.h"

namespace korvel {

namespace {

class DeepFilterStudioEngine final : public StudioDenoiseEngine {
public:
    explicit DeepFilterStudioEngine(std::shared_ptr<DeepFilterService> service)
        : m_service(requiredPort(std::move(service), "DeepFilterStudioEngine", "DeepFilterService")) {}

    QCoro::Task<std::optional<QString>> installedPath() override {
        // The local copy keeps the service alive while the task is suspended, even if this object
        // is destroyed meanwhile.
        const std::shared_ptr<DeepFilterService> service = m_service;
        co_return co_await service->existingPath();
    }

private:
    std::shared_ptr<DeepFilterService> m_service;
};

} // namespace

std::shared_ptr<StudioDenoiseEngine> deepFilterStudioEngine(std::shared_ptr<DeepFilterService> service) {
    return std::make_shared<DeepFilterStudioEngine>(std::move(service));
}

} // namespace korvel
