#include "features/download_runtime/data/orchestration_control/gallery_failure_message.h"

#include <QRegularExpression>

namespace korvel {

namespace {
const QString kOriginal = QStringLiteral("Original gallery failure: ");
const QString kLatest = QStringLiteral("; latest retry failure: ");
} // namespace

QString galleryFailureMessage(const std::optional<QString>& previous, const QString& latest)
{
    const QString before = previous.value_or(QString()).trimmed();
    if (before.isEmpty())
        return latest;
    QString first;
    const qsizetype marker = before.indexOf(kOriginal);
    if (marker >= 0) {
        first = before.mid(marker + kOriginal.size());
        const qsizetype cut = first.indexOf(kLatest);
        if (cut >= 0)
            first = first.left(cut);
    } else {
        static const QRegularExpression codePrefix(QStringLiteral("^[a-zA-Z_]+:"));
        first = QString(before).remove(codePrefix).trimmed();
    }
    return kOriginal + first + kLatest + latest;
}

} // namespace korvel
