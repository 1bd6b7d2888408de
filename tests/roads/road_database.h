#pragma once

#include <QList>
#include <QString>

namespace korvel::test {

// One row of the downloads table, as far as the roads read it.
struct DownloadRow {
    qint64 id = 0;
    QString url;
    QString status;
    QString filename;
    QString savePath;
    qint64 downloadedBytes = 0;
    QString errorMessage;
    QString userNote;
};

// The downloads table of a database file, read without writing to it. A
// running app holds its database locked, so the file and its write-ahead
// log are read from a copy; a copy taken mid-write loses at most the last
// transaction, which the log's checksums drop. Empty when it cannot be read.
QList<DownloadRow> readDownloads(const QString& databaseFile);

// One write of a row's downloaded bytes, when the database took it (ms since the epoch).
struct ProgressWrite {
    qint64 id = 0;
    double atMs = 0;
};
// From now on the file logs each such write itself, by a trigger of its own;
// the app must not be running. False when the trigger could not be added.
bool logProgressWrites(const QString& databaseFile);
// What the file logged so far, oldest first, read from a copy.
QList<ProgressWrite> readProgressWrites(const QString& databaseFile);
// Runs the change `sql` on the file itself; the app must not be running.
// False when it failed or changed no row.
bool changeRows(const QString& databaseFile, const QByteArray& sql);
// The number a `SELECT COUNT(*) …` gives, read from a copy; -1 when it cannot be read.
qint64 countRows(const QString& databaseFile, const QByteArray& sql);
// PRAGMA integrity_check of the file itself, read-only: "ok" when sound.
QString integrityOf(const QString& databaseFile);

} // namespace korvel::test
