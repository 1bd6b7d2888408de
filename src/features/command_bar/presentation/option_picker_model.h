#pragma once

#include "features/command_bar/domain/preset_option_rules.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/dialog_host.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One list choice of the preset popover: the compact dialog for formats,
// the quality dialog for qualities. Ends with the tapped value or none.
class OptionPickerModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the preset popover")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QList<korvel::OptionPickerEntry> options READ options CONSTANT)
    Q_PROPERTY(bool qualityStyle READ qualityStyle CONSTANT)
    Q_PROPERTY(double popoverRadius READ popoverRadius CONSTANT)
public:
    OptionPickerModel(QString title, QList<PresetOptionRules::PickerOption> options, QVariant selected,
                      bool qualityStyle, double popoverRadius, QObject* parent = nullptr);

    QString title() const { return m_title; }
    QList<OptionPickerEntry> options() const;
    bool qualityStyle() const { return m_qualityStyle; }
    double popoverRadius() const { return m_radius; }
    const std::optional<QVariant>& result() const { return m_result; }

    Q_INVOKABLE void choose(int index);
    // The quality dialog's frame for a window size: insets and height limit.
    Q_INVOKABLE korvel::OptionPickerFrame frameFor(double windowWidth, double windowHeight) const;

    // Shows the dialog and returns the chosen value.
    static QCoro::Task<std::optional<QVariant>> pick(QPointer<QObject> context, QString title,
                                                     QList<PresetOptionRules::PickerOption> options,
                                                     QVariant selected, bool qualityStyle);

private:
    QString m_title;
    QList<PresetOptionRules::PickerOption> m_options;
    QVariant m_selected;
    bool m_qualityStyle;
    double m_radius;
    std::optional<QVariant> m_result;
};

} // namespace korvel
