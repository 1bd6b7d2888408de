#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The folders the TikTok dialog saves to: the application's download folder
// and the chooser of another one.
class TikTokProfileFolders {
public:
    virtual ~TikTokProfileFolders() = default;

    virtual QString downloadFolder() const = 0;
    // The folder chooser at an existing folder; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString start) = 0;
};

} // namespace korvel
