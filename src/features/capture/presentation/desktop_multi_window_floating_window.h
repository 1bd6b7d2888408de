#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "features/capture/presentation/floating_window.h"

#include <QRectF>
#include <memory>

namespace korvel {

class CaptureWindowChannel;
class CaptureWindowEngine;
class Latch;

// What the popup's host reads afresh each time it places or feeds the popup.
class CapturePopupSurroundings {
public:
    virtual ~CapturePopupSurroundings() = default;
    // The picture-in-picture window's bounds while one is open.
    virtual std::optional<QRectF> avoidRect() const = 0;
    // The output summary's wire form, while one is computed.
    virtual std::optional<Json> outputSummary() const = 0;
    // The popup's language ("en", "ar"), as the interface speaks now.
    virtual QString localeCode() const = 0;
};

// The popup as a child window of this process: created hidden from its
// launch arguments (or an open one adopted), driven over the
// "korvel.floating_capture" channel, its events heard on the same channel.
// Whether it is on screen is the host's belief: the popup may hide itself.
class DesktopMultiWindowFloatingWindow final : public FloatingWindow {
    Q_OBJECT
public:
    static constexpr auto kReadyLimit = std::chrono::seconds(3);
    static constexpr auto kAdoptPollGap = std::chrono::milliseconds(50);
    static constexpr auto kQuitLimit = std::chrono::milliseconds(700);

    DesktopMultiWindowFloatingWindow(std::shared_ptr<CaptureWindowEngine> engine,
                                     std::shared_ptr<const CapturePopupSurroundings> surroundings,
                                     std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                                     QObject* parent = nullptr);
    ~DesktopMultiWindowFloatingWindow() override;

    QCoro::Task<> spawn(VideoPreview first) override;
    bool isSpawned() const override { return m_window && !m_disposed; }
    QCoro::Task<> show() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> showPreview(VideoPreview preview) override;
    QCoro::Task<> pushQueue(VideoPreview preview) override;
    QCoro::Task<> setActionResult(PopupActionResult result) override;
    QCoro::Task<> setOutputSummary(std::optional<Json> summary) override;
    bool isVisible() const override { return m_window && !m_disposed && m_visible; }
    QCoro::Task<> dispose() override;


private:
    void requireLive(const char* operation) const;
    void requireSpawned(const char* operation) const;
    QCoro::Task<Json> call(QString method, Json argument = nullptr);
    QCoro::Task<> applyPlacement();
    QCoro::Task<> showPlaced();
    std::optional<Json> readOutputSummary() const;
    std::optional<qint64> adoptableWindow() const;
    QCoro::Task<> waitForAdopted();
    QCoro::Task<> openOrAdopt(VideoPreview first, std::optional<Json> summary, QString launchText);
    QCoro::Task<Json> onCall(QString method, Json argument);
    QCoro::Task<> hideDefensively();

    std::shared_ptr<CaptureWindowEngine> m_engine;
    std::shared_ptr<const CapturePopupSurroundings> m_surroundings;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    std::optional<qint64> m_window;
    std::shared_ptr<CaptureWindowChannel> m_channel;
    std::shared_ptr<Latch> m_ready;
    bool m_disposed = false;
    bool m_visible = false;
};

} // namespace korvel
