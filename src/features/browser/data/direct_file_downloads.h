#pragma once

#include "core/errors/result.h"
#include "features/browser/data/direct_file_request.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <variant>

namespace korvel::browser {

// The downloads row of a direct file, pending, for the native direct engine.
struct DirectFileRow {
    QString url;
    QString filename;
    QString savePath;
    QString platform;
    QString title;
    // The page the file was found on; empty when none.
    QString sourceUrl;
    // The engine's one-shot POST method instead of its GET.
    bool oneShotPost = false;
};

// What a direct file of the companion browser needs of the downloads: where
// it saves, its row and its start. The downloads implement it, since they
// build on the browser and not the other way round.
class DirectFileDownloads {
public:
    virtual ~DirectFileDownloads() = default;

    // The folder a file of this platform and media type saves into, created
    // when missing. Throws when it cannot be had (an unconfirmed Library
    // Root, a file system error).
    virtual QCoro::Task<QString> saveFolderFor(QString platform, std::optional<DirectMediaType> mediaType) = 0;
    // The title the downloads show; `title` may be empty.
    virtual QString titleFor(std::optional<DirectMediaType> mediaType, QString platform, QString title) const = 0;
    // Creates the row in the library organisation the save folder belongs to.
    virtual QCoro::Task<Result<qint64>> create(DirectFileRow row) = 0;
    // True once the row is gone.
    virtual QCoro::Task<bool> remove(qint64 id) = 0;
    virtual bool autoStart() const = 0;
    virtual QCoro::Task<Result<std::monostate>> start(qint64 id) = 0;
    // Marks the row failed with the readable text of `error`.
    virtual QCoro::Task<> fail(qint64 id, std::exception_ptr error) = 0;
};

} // namespace korvel::browser
