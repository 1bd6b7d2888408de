#pragma once

#include "core/l10n/text_substitution.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_table.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {
class PreferenceStore;
}

namespace korvel::l10n {

// The translation service: the current language, its loaded texts, lookups
// with arguments and plurals, and the switch of language. Lives on the UI
// thread; lookups are plain reads of the loaded table.
class TranslationService final : public QObject {
    Q_OBJECT
public:
    // Preference holding the chosen language code.
    static constexpr const char* localePreferenceKey = "locale";

    TranslationService(TranslationFileReader files, std::shared_ptr<PreferenceStore> preferences,
                       QObject* parent = nullptr);
    ~TranslationService() override;

    // Chooses the start language from the saved preference, else the system
    // locale name, and loads its file. Runs once, before the first view.
    QCoro::Task<> initialise(const QString& systemLocaleName);

    QString translate(const QString& key, const QStringList& positional = {},
                      const NamedArgs& named = {}) const;
    // The form chosen by the count alone: 0 "zero", 1 "one", 2 "two", else
    // "other"; a missing form falls back to "other". The count fills "{}".
    QString translatePlural(const QString& key, qint64 count, const NamedArgs& named = {}) const;
    // The form chosen by the plural rules of the current language.
    QString translateCldrPlural(const QString& key, qint64 count, const NamedArgs& named = {}) const;
    bool keyExists(const QString& key) const;

    QString currentLanguage() const { return m_language; }
    // The system locale in canonical form, as read by initialise.
    QString systemLocale() const { return m_systemLocale; }
    // Why the current language's file could not be loaded; empty when it was.
    QString loadError() const { return m_loadError; }

    // Loads the language's file, makes it current, tells the views, then
    // saves the choice. The current language again does nothing.
    QCoro::Task<> setLanguage(const QString& code);

Q_SIGNALS:
    // The current language or its texts changed; every shown text is due again.
    void languageChanged();

private:
    struct Loaded {
        TranslationTable table;
        QString error;
    };
    static Loaded load(const TranslationFileReader& files, const QString& code);
    void apply(const QString& code, Loaded loaded);

    TranslationFileReader m_files;
    std::shared_ptr<PreferenceStore> m_preferences;
    QString m_language;
    QString m_systemLocale;
    QString m_loadError;
    // The language a switch in flight is loading; empty when none is.
    QString m_pendingLanguage;
    TranslationTable m_table;
    quint64 m_switches = 0;
};

} // namespace korvel::l10n
