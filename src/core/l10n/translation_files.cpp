/*
 * Supplies the bytes of a translation file by language code, from whichever folder the reader was
 * made for; the bytes are not parsed here.
 */
#include "core/l10n/translation_files.h"

#include "core/l10n/translation_table.h"

#include <QDir>
#include <QFile>

namespace korvel::l10n {

QString bundledTranslationsFolder() {
    return QStringLiteral(":/assets/translations");
}

TranslationFileReader translationFolderReader(const QString& folder) {
    // The folder is captured by value, so the reader can outlive the caller's string.
    return [folder](const QString& code) {
        QFile file(QDir(folder).filePath(code + QStringLiteral(".json")));
        if (!file.open(QIODevice::ReadOnly))
            throw TranslationFileException(QStringLiteral("The translation file for \"") + code +
                                           QStringLiteral("\" could not be read: ") + file.errorString());
        return file.readAll();
    };
}

} // namespace korvel::l10n
