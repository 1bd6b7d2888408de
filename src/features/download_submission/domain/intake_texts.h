#pragma once

#include <QMap>
#include <QString>

namespace korvel {

// Translations of the keys the flows write into rows, notifications and notes.
class IntakeTexts {
public:
    virtual ~IntakeTexts() = default;

    virtual QString translate(const QString& key) const = 0;
    virtual QString format(const QString& key, const QMap<QString, QString>& arguments) const = 0;
};

} // namespace korvel
