#include "features/command_bar/domain/batch_import_rules.h"

#include "features/url_intake/domain/command_bar_intake.h"

#include <algorithm>

namespace korvel::BatchImportRules {

double resizedEditorHeight(double height, double dragDelta)
{
    return std::clamp(height + dragDelta, kEditorMinHeight, kEditorMaxHeight);
}

int shownConcurrency(int setting)
{
    return std::clamp(setting, kMinConcurrency, kMaxConcurrency);
}

double sliderPosition(int value)
{
    return (value - 1) / 8.0;
}

const std::array<Milestone, 4>& milestones()
{
    static const std::array<Milestone, 4> all{{{1, "homeBatchConcurrency.safe", 0.0, -0.3},
                                               {3, "homeBatchConcurrency.balanced", 0.25, -0.5},
                                               {6, "homeBatchConcurrency.risk", 0.625, -0.5},
                                               {9, "homeBatchConcurrency.highRisk", 1.0, -0.7}}};
    return all;
}

QColor blend(const QColor& from, const QColor& to, double t)
{
    const double k = std::clamp(t, 0.0, 1.0);
    const auto mix = [k](double a, double b) { return a + (b - a) * k; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())),
                            static_cast<float>(mix(from.alphaF(), to.alphaF())));
}

QColor RiskPalette::balanced() const
{
    return blend(safe, risk, 0.45);
}

std::array<QColor, 4> RiskPalette::stops() const
{
    return {safe, balanced(), risk, highRisk};
}

QColor RiskPalette::atPosition(double p) const
{
    if (p < 0.25)
        return blend(safe, balanced(), p / 0.25);
    if (p <= 0.625)
        return blend(balanced(), risk, (p - 0.25) / 0.375);
    return blend(risk, highRisk, (p - 0.625) / 0.375);
}

QColor RiskPalette::thumb(int v) const
{
    if (v <= 3)
        return blend(safe, balanced(), (v - 1) / 2.0);
    if (v <= 6)
        return blend(balanced(), risk, (v - 3) / 3.0);
    return blend(risk, highRisk, (v - 6) / 3.0);
}

StatusTone statusTone(const BatchImportResult& result)
{
    if (result.urls.isEmpty())
        return StatusTone::error;
    return result.invalidEntries.isEmpty() ? StatusTone::success : StatusTone::warning;
}

} // namespace korvel::BatchImportRules
