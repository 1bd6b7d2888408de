#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace korvel {

// The texts of the picker: a key with its named arguments, and the plural
// keys chosen by a count (which is also passed as "count").
class SourcePickerText {
public:
    virtual ~SourcePickerText() = default;

    virtual QString tr(const QString& key, const QVariantMap& arguments) const = 0;
    virtual QString plural(const QString& key, qint64 count, const QVariantMap& arguments) const = 0;
    // The locale's compact date and its time of day, in local time.
    virtual QString date(const QDateTime& moment) const = 0;
    virtual QString time(const QDateTime& moment) const = 0;

    QString text(const QString& key, const QVariantMap& arguments = {}) const { return tr(key, arguments); }
    QString count(const QString& key, qint64 count) const;
    // Date, a comma and the time.
    QString localTime(const QDateTime& moment) const;
};

} // namespace korvel
