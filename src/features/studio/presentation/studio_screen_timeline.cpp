// The timeline tools' options as their panels change them; every clamp is here.
#include "features/studio/presentation/studio_screen_controller.h"

#include <cmath>

namespace korvel {

using StudioValues::wholeMs;

void StudioScreenController::setTrimStart(double ms) {
    m_options.trim = StudioTrim::withStart(m_options.trim, wholeMs(ms), m_input.durationMs());
    update();
}

void StudioScreenController::setTrimEnd(double ms) {
    m_options.trim = StudioTrim::withEnd(m_options.trim, wholeMs(ms), m_input.durationMs());
    update();
}

// Both ends are clamped into the file before the length test, so 9000..12000 on a 10000 ms input
// is judged as 9000..10000. std::clamp needs a duration that is not negative.
void StudioScreenController::setTrimRange(double startMs, double endMs) {
    const qint64 d = m_input.durationMs();
    const qint64 start = std::clamp<qint64>(wholeMs(startMs), 0, d);
    const qint64 end = std::clamp<qint64>(wholeMs(endMs), 0, d);
    // A range shorter than the minimum leaves the previous trim in place and the view untouched.
    if (end - start < StudioTrim::kMinRangeMs)
        return;
    m_options.trim = StudioTrim::withRange(m_options.trim, start, end);
    update();
}

void StudioScreenController::setTrimMode(const QString& mode) {
    // An unknown name gives an empty optional, so the old mode stays. Only the mode is written;
    // the range and the cuts are kept for the new mode.
    if (const std::optional<TrimToolMode> m = trimToolModeFromString(mode)) {
        m_options.trim.mode = *m;
        update();
    }
}

void StudioScreenController::addTrimCut() {
    m_options.trim = StudioTrim::withCutAdded(m_options.trim);
    update();
}

void StudioScreenController::removeTrimCut(int index) {
    m_options.trim = StudioTrim::withCutRemoved(m_options.trim, index);
    update();
}

} // namespace korvel
