#pragma once

#include "features/media_types/domain/download_targets.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The settings a Library Root confirmation reads and changes: the download
// folder the confirmed root becomes, and the action after a download, which
// must not move finished downloads out of the library.
class LibraryRootSettings {
public:
    virtual ~LibraryRootSettings() = default;

    virtual QString downloadPath() const = 0;
    virtual PostDownloadAction postDownloadAction() const = 0;
    // False when the folder was not saved; the previous one stays.
    virtual QCoro::Task<bool> saveDownloadPath(QString path) = 0;
    virtual QCoro::Task<> savePostDownloadAction(PostDownloadAction action) = 0;
};

} // namespace korvel
