#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace korvel {

// "1h 2m 5s", "2m 5s" or "5s": the position a screenshot is named after.
QString screenshotTimeLabel(qint64 positionMs);
// The screenshot of `mediaPath` at the position: "<name>_<label>.jpg" in
// the "<brand> Screenshots" folder beside the file.
QString screenshotFolder(const QString& saveFolder, const QString& brandName);
QString screenshotPath(const QString& folder, const QString& fileName, qint64 positionMs);

// One fixed 33 ms step, never before the start.
qint64 frameStepTarget(qint64 positionMs, bool forward);

// The subtitle delay after a 100 ms step, kept within 5 s either way.
qint64 steppedSubtitleDelay(qint64 delayMs, qint64 stepMs);

// The A-B points after the A key at `positionMs`, and where to seek then.
struct AbRepeatPoints {
    std::optional<qint64> a;
    std::optional<qint64> b;
    std::optional<qint64> seekTo;
    bool operator==(const AbRepeatPoints&) const = default;
};
AbRepeatPoints toggledAbRepeatPoint(std::optional<qint64> a, std::optional<qint64> b, qint64 positionMs);

} // namespace korvel
