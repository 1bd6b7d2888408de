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

// Every row of a search or a name order passes through here: text of
// ASCII alone, which folds to its lower case, is folded on its bytes as
// SQLite stores them, with no conversion either way.
void fold(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = sqlite3_value_text(values[0]);
    const int bytes = sqlite3_value_bytes(values[0]);
    bool ascii = true;
    bool upper = false;
    for (int i = 0; i < bytes && ascii; ++i) {
        ascii = text[i] < 0x80;
        upper = upper || (text[i] >= 'A' && text[i] <= 'Z');
    }
    if (ascii && !upper && sqlite3_value_type(values[0]) == SQLITE_TEXT) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    if (ascii) {
        QByteArray lower(reinterpret_cast<const char*>(text), bytes);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        sqlite3_result_text(context, lower.constData(), int(lower.size()), SQLITE_TRANSIENT);
        return;
    }
    const QByteArray folded =
        foldForSearch(QString::fromUtf8(reinterpret_cast<const char*>(text), bytes)).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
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
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, handle, fold,
                                              nullptr, nullptr, forget);
    if (rc == SQLITE_OK)
        registered.insert(handle);
}

} // namespace korvel
