#include "core/database/text_folding_function.h"

#include "core/database/sqlite_connection.h"
#include "core/utils/text_folding.h"

#include <QMutex>
#include <QSet>
#include <sqlite3.h>

namespace korvel {

namespace {

QMutex registeredLock;
QSet<sqlite3*> registered;

void fold(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(values[0]));
    const int bytes = sqlite3_value_bytes16(values[0]);
    const QString folded = foldForSearch(QString::fromUtf16(text, bytes / 2));
    sqlite3_result_text16(context, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

// Runs when the connection closes, so a later connection at the same address registers again.
void forget(void* handle)
{
    const QMutexLocker locker(&registeredLock);
    registered.remove(static_cast<sqlite3*>(handle));
}

} // namespace

void ensureTextFoldingFunction(SqliteConnection& connection)
{
    sqlite3* handle = connection.handle();
    const QMutexLocker locker(&registeredLock);
    if (registered.contains(handle))
        return;
    const QByteArray name = kFoldFunction.toUtf8();
    const int rc = sqlite3_create_function_v2(handle, name.constData(), 1,
                                              SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, handle, fold,
                                              nullptr, nullptr, forget);
    if (rc == SQLITE_OK)
        registered.insert(handle);
}

} // namespace korvel
