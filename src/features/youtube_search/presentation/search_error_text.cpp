#include "features/youtube_search/presentation/search_error_text.h"

#include <QRegularExpression>

namespace korvel {

QString searchErrorText(const QString& error) {
    static const QRegularExpression typeName(QStringLiteral("(^|: )\\w*Exception: "));
    QString text = error;
    // A cause may itself start with a type name: "Exception: ProcessException: ...".
    for (QString before; before != text;) {
        before = text;
        text.replace(typeName, QStringLiteral("\\1"));
    }
    return text.trimmed();
}

} // namespace korvel
