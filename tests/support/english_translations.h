/*
 * Loads the texts from the source tree into a service with in-memory preferences, then installs
 * that service for the app's lookups until the object goes.
 */
#pragma once

#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "support/source_folder.h"
#include "support/task_wait.h"

namespace korvel::test {

// Installs the English texts (or those of `locale`) while it lives, so a
// test reads what a user reads.
class EnglishTranslations final {
public:
    explicit EnglishTranslations(const QString& locale = QStringLiteral("en_US")) {
        const QString assets =
            test::sourceFolder() + QStringLiteral("/assets/translations");
        m_translations = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets),
                                                                    m_preferences.store);
        // Waits for the load to end, so the texts are in place before the service is installed.
        waitTask(m_translations->initialise(locale));
        AppLocalizations::install(m_translations);
    }
    // Installs null, not the service that was there before, so two of these should not overlap.
    ~EnglishTranslations() { AppLocalizations::install(nullptr); }
    EnglishTranslations(const EnglishTranslations&) = delete;
    EnglishTranslations& operator=(const EnglishTranslations&) = delete;

private:
    // Declared before the service, which is built with its store and so is destroyed first.
    MemoryStore m_preferences = makeMemoryStore();
    std::shared_ptr<l10n::TranslationService> m_translations;
};

} // namespace korvel::test
