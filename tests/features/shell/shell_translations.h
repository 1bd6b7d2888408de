#pragma once

#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"

namespace korvel::test {

// The bundled translations in the given language, installed for the texts
// the shell shows and asks with.
inline std::shared_ptr<l10n::TranslationService> installTranslations(const QString& language = QStringLiteral("en"))
{
    static MemoryStore preferences = makeMemoryStore();
    auto service = std::make_shared<l10n::TranslationService>(
        l10n::translationFolderReader(l10n::bundledTranslationsFolder()), preferences.store);
    waitTask(service->initialise(language));
    AppLocalizations::install(service);
    return service;
}

} // namespace korvel::test
