/*
 * Computes a texture size for the view and hands it to the target after a delay. Changes of
 * target, source, fit, mode or bounded layout meet in scheduleResize, which either asks for the
 * automatic size at once or starts a timer that ends in applyAfterDelay. m_requested is the size
 * last scheduled and m_applied the one the target accepted. The generation counter rises with each
 * new request, so an outdated callback or call can tell that it must not change the state.
 */
#include "features/player/presentation/adaptive_video_output.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr double maxSide = 8192;

int evenSide(double side)
{
    // Rounds up, then to even: 853.2 becomes 854, 854.5 becomes 856. The upper limit is even
    // itself, so the extra pixel cannot pass it.
    const int whole = int(std::ceil(std::clamp(side, 2.0, maxSide)));
    return whole % 2 == 0 ? whole : whole + 1;
}

} // namespace

QSize calculateAdaptiveVideoOutputSize(VideoFit fit, QSizeF layout, QSizeF source, double devicePixelRatio)
{
    const double width = layout.width();
    const double height = layout.height();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return {};
    if (!std::isfinite(devicePixelRatio) || devicePixelRatio <= 0)
        return {};
    double targetWidth = width * devicePixelRatio;
    double targetHeight = height * devicePixelRatio;
    const double sourceWidth = source.width();
    const double sourceHeight = source.height();
    if (sourceWidth > 0 && sourceHeight > 0 && std::isfinite(sourceWidth) && std::isfinite(sourceHeight)) {
        // A 1920x1080 video in 960x960 physical pixels has ratios 0.5 and 0.889: contain takes 0.5
        // for 960x540, cover takes 0.889 and overflows the width.
        const double ratioWidth = targetWidth / sourceWidth;
        const double ratioHeight = targetHeight / sourceHeight;
        double scale = 1;
        switch (fit) {
        case VideoFit::contain:
        case VideoFit::scaleDown:
        case VideoFit::fill: scale = std::min(ratioWidth, ratioHeight); break;
        case VideoFit::cover: scale = std::max(ratioWidth, ratioHeight); break;
        case VideoFit::fitWidth: scale = ratioWidth; break;
        case VideoFit::fitHeight: scale = ratioHeight; break;
        case VideoFit::none: scale = 1; break;
        }
        scale = std::min(scale, 1.0);
        targetWidth = sourceWidth * scale;
        targetHeight = sourceHeight * scale;
    }
    // One factor for both sides keeps their proportion: 16384x4096 is halved to 8192x2048.
    const double k = std::min({maxSide / targetWidth, maxSide / targetHeight, 1.0});
    return QSize(evenSide(targetWidth * k), evenSide(targetHeight * k));
}

AdaptiveVideoOutput::AdaptiveVideoOutput(std::shared_ptr<TimerSource> timers, VideoFit fit, bool adaptive)
    : m_timers(std::move(timers))
    , m_fit(fit)
    , m_adaptive(adaptive)
{
}

void AdaptiveVideoOutput::setTarget(VideoOutputTarget* target)
{
    // Outdates callbacks meant for the old target. The sizes are forgotten too, or a new target
    // needing the same size would be skipped as near.
    ++m_resizeGeneration;
    m_resizeTimer.reset();
    m_requested.reset();
    m_applied.reset();
    m_nativeSizeApplied = false;
    m_source = QSize();
    m_target = target;
    scheduleResize();
}

void AdaptiveVideoOutput::setSourceSize(QSize size)
{
    if (size == m_source)
        return;
    m_source = size;
    scheduleResize();
}

void AdaptiveVideoOutput::setFit(VideoFit fit)
{
    m_fit = fit;
    scheduleResize();
}

void AdaptiveVideoOutput::setAdaptive(bool adaptive)
{
    m_adaptive = adaptive;
    scheduleResize();
}

void AdaptiveVideoOutput::layout(std::optional<QSizeF> bounded, double devicePixelRatio)
{
    if (bounded) {
        m_layout = bounded;
        m_devicePixelRatio = devicePixelRatio;
        scheduleResize();
        return;
    }
    // Losing the bounds drops the pending request but keeps m_applied, so a return to nearly the
    // same size does not reach the target again.
    if (m_layout) {
        m_layout.reset();
        m_requested.reset();
        ++m_resizeGeneration;
        m_resizeTimer.reset();
    }
}

bool AdaptiveVideoOutput::isNear(const std::optional<QSize>& previous, QSize next)
{
    return previous && std::abs(previous->width() - next.width()) < nearPixels &&
           std::abs(previous->height() - next.height()) < nearPixels;
}

void AdaptiveVideoOutput::scheduleResize()
{
    if (!m_target)
        return;
    if (!m_adaptive) {
        // The flag is set before the call, so repeated changes in this mode ask the target only
        // once.
        if (std::exchange(m_nativeSizeApplied, true))
            return;
        const quint64 generation = ++m_resizeGeneration;
        m_resizeTimer.reset();
        m_requested.reset();
        m_applied.reset();
        try {
            m_target->useAutomaticSize();
        } catch (...) {
            // A failed call may be tried at the next change, unless a newer request took over
            // during it.
            if (generation == m_resizeGeneration)
                m_nativeSizeApplied = false;
        }
        return;
    }
    m_nativeSizeApplied = false;
    if (!m_layout)
        return;
    const QSize target = calculateAdaptiveVideoOutputSize(m_fit, *m_layout, QSizeF(m_source), m_devicePixelRatio);
    // Measured from the last request, not the last layout, so small steps add up: from 640 wide,
    // 660 is ignored but 664 passes.
    if (target.isEmpty() || isNear(m_requested, target))
        return;
    m_requested = target;
    const quint64 generation = ++m_resizeGeneration;
    m_resizeTimer = m_timers->singleShot(resizeDelay, [this, target, generation] { applyAfterDelay(target, generation); });
}

void AdaptiveVideoOutput::applyAfterDelay(QSize target, quint64 generation)
{
    if (generation != m_resizeGeneration || !m_target || isNear(m_applied, target))
        return;
    try {
        m_target->setOutputSize(target);
        // The call may lead back into this object; a newer generation's state must not be
        // overwritten.
        if (generation == m_resizeGeneration)
            m_applied = target;
    } catch (...) {
        // Without this, the failed size would count as already requested and later layouts near it
        // would be ignored.
        if (generation == m_resizeGeneration)
            m_requested.reset();
    }
}

} // namespace korvel
