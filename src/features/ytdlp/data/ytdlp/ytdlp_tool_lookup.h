#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The programs a listing or search run of yt-dlp is given.
struct YtDlpTools {
    QString ytdlpPath;
    std::optional<QString> jsRuntimePath;
};

// The managed yt-dlp, and the JavaScript runtime when one is installed: yt-dlp
// lists, searches and reads channels without one too. Throws when yt-dlp is
// missing.
QCoro::Task<YtDlpTools> lookUpYtDlpTools(QCoro::Task<std::optional<QString>> ytdlp,
                                         QCoro::Task<std::optional<QString>> deno);

} // namespace korvel
