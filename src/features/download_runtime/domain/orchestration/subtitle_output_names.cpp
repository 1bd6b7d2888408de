#include "features/download_runtime/domain/orchestration/subtitle_output_names.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace korvel::SubtitleOutputNames {

namespace {
QString withoutExtension(const QString& filename) {
    const int dot = filename.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? filename.left(dot) : filename;
}
} // namespace

QString stemForFilename(const QString& filename, const QString& language) {
    const QString name = withoutExtension(filename);
    const QString tail = QLatin1Char('.') + language;
    if (name.endsWith(tail, Qt::CaseInsensitive)) {
        return name.left(name.size() - tail.size());
    }
    const QRegularExpression numbered(QLatin1String("\\.") + QRegularExpression::escape(language) +
                                          QLatin1String(" \\((\\d+)\\)$"),
                                      QRegularExpression::CaseInsensitiveOption);
    const auto match = numbered.match(name);
    if (match.hasMatch()) {
        return name.left(match.capturedStart()) + QStringLiteral(" (") + match.captured(1) + QLatin1Char(')');
    }
    return name;
}

QString languageForFilename(const QString& filename) {
    const QString name = withoutExtension(filename);
    static const QRegularExpression numbered(QStringLiteral("\\.([A-Za-z0-9_-]+) \\(\\d+\\)$"));
    const auto match = numbered.match(name);
    if (match.hasMatch()) {
        return match.captured(1);
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (dot >= 0 && tag.match(name.mid(dot + 1)).hasMatch()) {
        return name.mid(dot + 1);
    }
    return QStringLiteral("en");
}

} // namespace korvel::SubtitleOutputNames
