#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace korvel::l10n {

// Reads the translation file of a language code; throws
// TranslationFileException when it cannot be read.
using TranslationFileReader = std::function<QByteArray(const QString& code)>;

// The folder of the bundled translation files, "assets/translations" in the
// application's resources.
QString bundledTranslationsFolder();
// Reads "<code>.json" from a folder.
TranslationFileReader translationFolderReader(const QString& folder);

} // namespace korvel::l10n
