#pragma once

#include <QString>

namespace korvel {

// The translations the download runs word their errors with.
class DownloadTexts {
public:
    virtual ~DownloadTexts() = default;
    virtual QString text(const QString& key) const = 0;
};

} // namespace korvel
