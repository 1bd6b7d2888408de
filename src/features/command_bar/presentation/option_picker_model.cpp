/*
 * Runs one list choice as a dialog and hands back the value behind the tapped row. The static
 * entry point builds the model, shows the QML file that suits the style and waits for it to end.
 * Meanwhile the view reads display rows from the model and reports a tap by row index.
 */
#include "features/command_bar/presentation/option_picker_model.h"

#include "core/config/brand_config.h"

namespace korvel {

OptionPickerModel::OptionPickerModel(QString title, QList<PresetOptionRules::PickerOption> options, QVariant selected,
                                     bool qualityStyle, double popoverRadius, QObject* parent)
    : DialogModel(parent),
      m_title(std::move(title)),
      m_options(std::move(options)),
      m_selected(std::move(selected)),
      m_qualityStyle(qualityStyle),
      m_radius(popoverRadius)
{
}

// Rows keep the order and count of m_options, because choose() takes a row's position as an index
// into that list.
QList<OptionPickerEntry> OptionPickerModel::options() const
{
    QList<OptionPickerEntry> out;
    for (const auto& o : m_options) {
        QString badgeKind;
        switch (PresetOptionRules::qualityBadge(o.value, o.badge)) {
        case PresetOptionRules::QualityBadge::help:
            badgeKind = QStringLiteral("help");
            break;
        case PresetOptionRules::QualityBadge::recommended:
            badgeKind = QStringLiteral("recommended");
            break;
        case PresetOptionRules::QualityBadge::resolutionTag:
            badgeKind = QStringLiteral("tag");
            break;
        // No badge leaves the kind empty, while the row still carries the option's own badge text.
        case PresetOptionRules::QualityBadge::none:
            break;
        }
        out.append(OptionPickerEntry{o.label, o.description, o.icon, o.badge, badgeKind, o.warning, o.value == m_selected});
    }
    return out;
}

void OptionPickerModel::choose(int index)
{
    // The first choice wins: a second tap while the dialog closes, or an index outside the list,
    // changes nothing.
    if (isFinished() || index < 0 || index >= m_options.size())
        return;
    // Stored before finish(), so the result is in place when the waiting pick() resumes.
    m_result = m_options.at(index).value;
    finish();
}

OptionPickerFrame OptionPickerModel::frameFor(double windowWidth, double windowHeight) const
{
    const auto f = PresetOptionRules::qualityPickerFrame(windowWidth, windowHeight);
    return {f.horizontalInset, f.verticalInset, f.maxHeight, f.maxWidth};
}

QCoro::Task<std::optional<QVariant>> OptionPickerModel::pick(QPointer<QObject> context, QString title,
                                                             QList<PresetOptionRules::PickerOption> options,
                                                             QVariant selected, bool qualityStyle)
{
    const double radius = HeaderBrandLayout::forBrand(BrandConfig::current().brand()).popoverRadius;
    DialogModelPtr<OptionPickerModel> model(
        new OptionPickerModel(std::move(title), std::move(options), std::move(selected), qualityStyle, radius));
    const QString file = qualityStyle ? QStringLiteral("QualityPickerDialog.qml") : QStringLiteral("OptionPickerDialog.qml");
    auto showing = runDialog(context, file, model.get());
    co_await std::move(showing);
    // Still empty when the dialog ended without a choice, which callers read as a cancelled edit.
    co_return model->result();
}

} // namespace korvel
