#pragma once

#include "core/platform/timer_source.h"

#include <QSize>
#include <QSizeF>
#include <memory>
#include <optional>

namespace korvel {

// How a picture fits the view that shows it.
enum class VideoFit { contain, scaleDown, fill, cover, fitWidth, fitHeight, none };

// The texture size, in physical pixels, for a view of `layout` logical
// pixels: never larger than the video itself, at most 8192 a side, even
// sides of at least 2. The empty size when none can be given.
QSize calculateAdaptiveVideoOutputSize(VideoFit fit, QSizeF layout, QSizeF source, double devicePixelRatio);

// The two things a video controller does for its size; either may fail (throw).
class VideoOutputTarget {
public:
    virtual ~VideoOutputTarget() = default;
    virtual void setOutputSize(QSize size) = 0;
    virtual void useAutomaticSize() = 0;
};

// Keeps a player's texture matched to the size its video is shown at, so a
// small window renders into a small texture. Changes under 24 pixels each
// way are not passed on, and requests are collapsed over 120 ms.
class AdaptiveVideoOutput final {
public:
    static constexpr auto resizeDelay = std::chrono::milliseconds(120);
    static constexpr int nearPixels = 24;

    AdaptiveVideoOutput(std::shared_ptr<TimerSource> timers, VideoFit fit = VideoFit::contain, bool adaptive = true);

    // A new controller starts from nothing; none lets go of the old one.
    void setTarget(VideoOutputTarget* target);
    void setSourceSize(QSize size);
    void setFit(VideoFit fit);
    void setAdaptive(bool adaptive);
    // The view's constraints at a layout; none when a side is unbounded.
    void layout(std::optional<QSizeF> bounded, double devicePixelRatio);

    std::optional<QSize> requestedSize() const { return m_requested; }
    std::optional<QSize> appliedSize() const { return m_applied; }

private:
    void scheduleResize();
    void applyAfterDelay(QSize target, quint64 generation);
    static bool isNear(const std::optional<QSize>& previous, QSize next);

    std::shared_ptr<TimerSource> m_timers;
    VideoFit m_fit;
    bool m_adaptive;
    VideoOutputTarget* m_target = nullptr;
    std::unique_ptr<TimerSource::Handle> m_resizeTimer;
    std::optional<QSizeF> m_layout;
    std::optional<QSize> m_requested;
    std::optional<QSize> m_applied;
    double m_devicePixelRatio = 1.0;
    QSize m_source;
    quint64 m_resizeGeneration = 0;
    bool m_nativeSizeApplied = false;
};

} // namespace korvel
