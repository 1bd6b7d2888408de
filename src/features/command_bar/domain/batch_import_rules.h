#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <array>

namespace korvel {

struct BatchImportResult;

// The batch URL import dialog's rules: the editor height, the status tone
// and the risk colours of the parallel download slider.
namespace BatchImportRules {

inline constexpr double kEditorMinHeight = 176;
inline constexpr double kEditorMaxHeight = 360;
inline constexpr double kEditorInitialHeight = 196;
inline constexpr int kMinConcurrency = 1;
inline constexpr int kMaxConcurrency = 9;

double resizedEditorHeight(double height, double dragDelta);
int shownConcurrency(int setting);
// The track position of a value, 0 to 1.
double sliderPosition(int value);

struct Milestone {
    int value;
    const char* labelKey;
    double progress;
    double captionShift;
};
const std::array<Milestone, 4>& milestones();

struct RiskPalette {
    QColor safe;
    QColor risk;
    QColor highRisk;
    QColor balanced() const;
    // The milestone colours at 0, 0.25, 0.625 and 1.
    std::array<QColor, 4> stops() const;
    QColor atPosition(double position) const;
    QColor thumb(int value) const;
};
QColor blend(const QColor& from, const QColor& to, double t);

enum class StatusTone { error, warning, success };
StatusTone statusTone(const BatchImportResult& result);

} // namespace BatchImportRules
} // namespace korvel
