#pragma once

#include <QMap>
#include <QString>

namespace korvel {

// The downloads' words in the language in use, with their named arguments;
// a missing key reads as itself.
class DownloadTexts {
public:
    virtual ~DownloadTexts() = default;
    virtual QString text(const QString& key, const QMap<QString, QString>& arguments = {}) const = 0;
};

} // namespace korvel
