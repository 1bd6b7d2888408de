#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The part of the preference store that keeps lists of texts. Writes
// complete once the change is stored and throw when it cannot be.
class StringListStore {
public:
    virtual ~StringListStore() = default;
    virtual std::optional<QStringList> getStringList(const QString& key) const = 0;
    virtual QCoro::Task<> setStringList(const QString& key, QStringList value) = 0;
    virtual QCoro::Task<> remove(const QString& key) = 0;
};

} // namespace korvel
