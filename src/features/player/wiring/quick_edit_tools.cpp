/*
 * Connects the quick-edit panel to the conversion feature: edits go to the shared configuration
 * notifier, finished jobs to the conversion queue, and a boolean cell tells whether ffmpeg can be
 * used. The cell is written by one function, which runs once at binding, again when a pending
 * answer settles, and again after a change notification. The options own the cell, while the
 * callbacks hold it weakly and stop having an effect when it is gone.
 */
#include "features/player/wiring/quick_edit_tools.h"

#include "core/providers/async_value.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/conversion/data/conversion_config_notifier.h"
#include "features/conversion/domain/conversion_providers.h"
#include "features/conversion/data/conversion_queue_notifier.h"

#include <QTimer>

namespace korvel {

namespace {

class HeldConversionConfig final : public QuickEditConfigStore {
public:
    explicit HeldConversionConfig(std::shared_ptr<ConversionConfigNotifier> holder)
        : m_holder(std::move(holder)) {}
    // Returned by value, so editing the result changes nothing until it is given back through
    // `replace`.
    ConversionConfig current() const override { return m_holder->state(); }
    void replace(ConversionConfig config) override { m_holder->replace(std::move(config)); }

private:
    std::shared_ptr<ConversionConfigNotifier> m_holder;
};

class QueuedQuickEdit final : public QuickEditQueue {
public:
    explicit QueuedQuickEdit(std::shared_ptr<ConversionQueueNotifier> queue)
        : m_queue(std::move(queue)) {}
    QCoro::Task<> addToQueue(ConversionConfig config, QString inputPath) override
    {
        auto adding = m_queue->addToQueue(std::move(config), std::move(inputPath), QStringLiteral("Quick Edit"));
        co_await std::move(adding);
    }

private:
    std::shared_ptr<ConversionQueueNotifier> m_queue;
};

using FfmpegAvailability = CurrentValue<AsyncValue<bool>>;

// The availability answer now, and again once a pending answer settles.
void followFfmpegAvailability(const FfmpegAvailability& availability, const std::weak_ptr<StateCell<bool>>& weak)
{
    // With the cell gone there is nobody to tell, and returning here also avoids making a new
    // connection.
    const auto cell = weak.lock();
    if (!cell)
        return;
    try {
        const std::shared_ptr<AsyncValue<bool>> ffmpeg = availability();
        if (ffmpeg->isLoading()) {
            // A pending answer counts as not available, so the panel does not offer ffmpeg before
            // it is known to be there.
            cell->set(false);
            // The cell is the context object, so Qt drops the connection when the cell is
            // destroyed. The connection fires once; if the next read finds another pending answer,
            // that call connects anew.
            QObject::connect(
                &ffmpeg->settled(), &FlightSignal::done, cell.get(),
                [availability, weak] { followFfmpegAvailability(availability, weak); }, Qt::SingleShotConnection);
            return;
        }
        // True needs a settled answer with no error and a value of true; an error, a missing value
        // or false all give false.
        cell->set(!ffmpeg->error() && ffmpeg->value().value_or(false));
    } catch (...) {
        // Reading the availability may throw. This function also runs from a signal and a timer,
        // where an exception must not escape into Qt's event handling, so a failure becomes false.
        cell->set(false);
    }
}

} // namespace

std::shared_ptr<QuickEditQueue> conversionQuickEditQueue(std::shared_ptr<ConversionQueueNotifier> queue)
{
    return std::make_shared<QueuedQuickEdit>(std::move(queue));
}

void bindQuickEditTools(DesktopPlayback::Options& options, ProviderContainer& container)
{
    options.quickEdit.config = std::make_shared<HeldConversionConfig>(container.readShared(conversionConfigProvider));
    options.quickEdit.queue = conversionQuickEditQueue(container.readShared(conversionQueueProvider));
    const auto available = std::make_shared<StateCell<bool>>(false);
    options.quickEdit.ffmpegAvailable = available;
    const std::weak_ptr<StateCell<bool>> weak = available;
    const FfmpegAvailability availability(container, binaryAvailableProvider(BinaryType::ffmpeg));
    // The first read gives the cell its starting answer; `listen` below covers later changes.
    followFfmpegAvailability(availability, weak);
    availability.listen([availability, weak] {
        // Read again after the drop has finished, never inside it.
        QTimer::singleShot(0, [availability, weak] { followFfmpegAvailability(availability, weak); });
    });
}

} // namespace korvel
