#pragma once

#include "features/library/domain/playback_file_use.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class AppDatabase;
class LibrarySync;

// Completed downloads' files moved into a collection folder (none: the
// Library Root) as one batch: every file journaled before it is renamed,
// all committed together, and every renamed file put back when the batch
// fails before its commit.
namespace LibraryDownloadMove {
QCoro::Task<> move(std::shared_ptr<AppDatabase> db, std::optional<QString> targetCollectionId,
                   QList<qint64> downloadIds, QString root, PlaybackFileUseNow playback,
                   std::shared_ptr<LibrarySync> sync);
// The next "name (n).ext" whose lower-cased form is not reserved and that
// names nothing in the folder; a trailing " (n)" of the name is replaced.
QString nextFreeName(const QString& folder, const QString& name, const QSet<QString>& reserved);
// "stem (n).ext", the extension kept with its dot.
QString numberedName(const QString& name, qint64 n);
} // namespace LibraryDownloadMove

} // namespace korvel
