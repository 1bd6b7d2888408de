/*
 * Looks up the user's standard folders through QStandardPaths on each call and leaves showing a
 * file to the process helper.
 */
#include "features/home/presentation/system_export_folders.h"

#include "core/utils/process/process_helper.h"

#include <QStandardPaths>

namespace korvel {

std::optional<QString> SystemExportFolders::downloads() const {
    // Qt returns an empty path when it cannot determine the folder; that becomes no value here,
    // while documents() and home() pass the empty string on.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

QString SystemExportFolders::documents() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString SystemExportFolders::home() const {
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QCoro::Task<> SystemExportFolders::reveal(QString path) {
    return ProcessHelper::revealInFileManager(std::move(path));
}

} // namespace korvel
