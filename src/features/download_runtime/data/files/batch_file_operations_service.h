#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

class AppDatabase;
class VaultReservationCheck;

struct BatchResult {
    int succeeded = 0;
    int failed = 0;
    QStringList errors;

    bool operator==(const BatchResult& other) const { return succeeded == other.succeeded && failed == other.failed; }
    QString toString() const;
};

// Moves or renames the files of many downloads, one row after another; a
// failing row is reported and the batch goes on. A file never replaces
// another and never leaves its target folder; vault rows and rows whose
// download is still running or waiting are refused.
class BatchFileOperationsService final {
public:
    static QCoro::Task<BatchResult> moveFiles(QList<qint64> downloadIds, QString targetFolder, AppDatabase& database,
                                              std::shared_ptr<VaultReservationCheck> reservations);
    static QCoro::Task<BatchResult> renameFiles(QList<qint64> downloadIds, QString pattern, AppDatabase& database,
                                                std::shared_ptr<VaultReservationCheck> reservations);
    // The new file stem, before cleaning.
    static QString applyPattern(const QString& pattern, const QString& filename, int position, const QString& title,
                                const QString& uploadDate, const QString& uploader);
};

} // namespace korvel
