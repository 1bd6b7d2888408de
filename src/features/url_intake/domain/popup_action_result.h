#pragma once

#include <QString>
#include <optional>

namespace korvel {

// What the capture popup hears of a download it asked for: started,
// completed with its file, failed with a reason, or in need of a sign-in.
struct PopupActionResult {
    enum class Kind { started, completed, failed, authRequired };
    Kind kind = Kind::failed;
    std::optional<QString> operationId;
    std::optional<QString> sourceUrl;
    // Started and completed: the file's name.
    QString filename;
    // Started: a note that the container was changed.
    std::optional<QString> containerRecodeNotice;
    // Completed: the full path of the finished file.
    QString savedPath;
    // Failed: the text shown, and the download error code's name.
    QString message;
    std::optional<QString> errorCode;

    bool started() const { return kind == Kind::started; }
    static PopupActionResult startedWith(QString filename, std::optional<QString> notice,
                                         std::optional<QString> operationId, std::optional<QString> sourceUrl);
    static PopupActionResult completedWith(QString filename, QString savedPath, std::optional<QString> operationId,
                                           std::optional<QString> sourceUrl);
    static PopupActionResult failedWith(QString message, std::optional<QString> errorCode,
                                        std::optional<QString> operationId, std::optional<QString> sourceUrl);
    static PopupActionResult authRequiredFor(std::optional<QString> operationId, std::optional<QString> sourceUrl);
    bool operator==(const PopupActionResult&) const = default;
};

} // namespace korvel
