#pragma once

#include <QMap>
#include <QString>

namespace korvel {

// The downloads' words in the language in use; a missing key reads as itself.
class NoticeTexts {
public:
    virtual ~NoticeTexts() = default;
    virtual QString text(const QString& key, const QMap<QString, QString>& arguments = {}) const = 0;
};

} // namespace korvel
