/*
 * Builds the diagnostic text of the database exceptions in their constructors, so that what() only
 * hands out a pointer into a string the exception already owns.
 */
#include "core/database/database_errors.h"

namespace korvel {

SqliteException::SqliteException(int extendedCode, QString message, QString sql)
    : m_extended(extendedCode)
    , m_message(std::move(message))
    , m_sql(std::move(sql))
{
    // The code goes first in the text so that diagnostics can read it back from the text alone.
    m_what = QStringLiteral("SqliteException(%1): %2").arg(m_extended).arg(m_message).toStdString();
    if (!m_sql.isEmpty())
        m_what += "\n  Causing statement: " + m_sql.toStdString();
}

DatabaseStateError::DatabaseStateError(QString code)
    : CodedError(code, QStringLiteral("Bad state: ") + code)
{
}

DatabaseArgumentError::DatabaseArgumentError(QString name, QString message)
    : m_name(std::move(name))
    , m_message(std::move(message))
{
    // An empty name drops the parentheses; with a name, "limit" and "too big" give "Invalid
    // argument (limit): too big".
    m_what = m_name.isEmpty() ? ("Invalid argument(s): " + m_message.toStdString())
                              : ("Invalid argument (" + m_name.toStdString() + "): " + m_message.toStdString());
}

// The text is built from m_message, not from the moved-from parameter, which relies on m_message
// being declared before m_what.
InvalidDataException::InvalidDataException(QString message)
    : m_message(std::move(message))
    , m_what("InvalidDataException: " + m_message.toStdString())
{
}

} // namespace korvel
