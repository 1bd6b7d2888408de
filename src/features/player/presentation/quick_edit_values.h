#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A row of the adjustments tool: its slider's range, the value as the
// slider shows it (held to the range) and as text.
class QuickEditAdjustmentRow {
    Q_GADGET
    QML_VALUE_TYPE(quickEditAdjustmentRow)
    QML_UNCREATABLE("Made by the quick-edit panel")
    Q_PROPERTY(QString key MEMBER key)
    // A translation key.
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(double shown MEMBER shown)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(double from MEMBER from)
    Q_PROPERTY(double to MEMBER to)
public:
    QString key;
    QString label;
    double value = 0;
    double shown = 0;
    QString text;
    double from = 0;
    double to = 0;
    bool operator==(const QuickEditAdjustmentRow&) const = default;
};

} // namespace korvel
