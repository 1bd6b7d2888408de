#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The one way to a download's file: its name joined to its save folder, only
// when the result stays inside that folder. Every open, reveal, share, Studio
// launch and existence test goes through it.
namespace DownloadFiles {
std::optional<QString> containedPath(const DownloadEntity& download);
// Whether the contained file exists, tested on a worker thread; a name that
// leads outside its folder counts as no file.
QCoro::Task<bool> exists(DownloadEntity download);
bool existsNow(const QString& path);
} // namespace DownloadFiles

} // namespace korvel
