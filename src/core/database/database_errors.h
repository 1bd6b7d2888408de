#pragma once

#include "core/errors/coded_error.h"

#include <QString>
#include <exception>
#include <string>

namespace korvel {

// An error reported by SQLite for a statement or an open.
class SqliteException final : public std::exception {
public:
    SqliteException(int extendedCode, QString message, QString sql = {});
    int extendedCode() const { return m_extended; }
    int primaryCode() const { return m_extended & 0xff; }
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_extended;
    QString m_message;
    QString m_sql;
    std::string m_what;
};

// A refused operation; the message is a snake_case code such as "download_not_found".
class DatabaseStateError final : public CodedError<> {
public:
    explicit DatabaseStateError(QString code);
};

// A bad argument, raised before the database is touched.
class DatabaseArgumentError final : public std::exception {
public:
    DatabaseArgumentError(QString name, QString message);
    const QString& name() const { return m_name; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_name;
    QString m_message;
    std::string m_what;
};

// Values that fail a table's verification; nothing was written.
class InvalidDataException final : public std::exception {
public:
    explicit InvalidDataException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// A playlist reorder based on a revision that is no longer current.
class PlaylistRevisionConflict final : public std::exception {
public:
    const char* what() const noexcept override { return "playlist_revision_conflict"; }
};

} // namespace korvel
