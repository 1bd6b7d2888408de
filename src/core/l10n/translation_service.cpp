/*
 * Keeps one language's table in memory and answers lookups from it. initialise and setLanguage
 * both parse the file on a worker thread, resume, and hand the result to apply, which swaps
 * language, table and error together and then signals. Each load takes a number from m_switches,
 * and a load that finds a newer number on resuming drops its result. A lookup that finds no text
 * returns the key it looked for.
 */
#include "core/l10n/translation_service.h"

#include "core/l10n/cldr_plural.h"
#include "core/l10n/supported_languages.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"

#include <QCoroFuture>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace korvel::l10n {

namespace {
QString localePreference() {
    return QString::fromLatin1(TranslationService::localePreferenceKey);
}

std::optional<QString> savedLanguage(const PreferenceStore& preferences) {
    try {
        const std::optional<QString> saved = preferences.getString(localePreference());
        // A blank value counts as no choice, so the system locale decides.
        if (saved && !saved->trimmed().isEmpty())
            return saved;
    } catch (const std::exception& error) {
        appLogger().warning(QStringLiteral("Localization: the saved language is unreadable: ") +
                            QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

QString pluralKey(const QString& key, const QString& form) {
    return key + QLatin1Char('.') + form;
}

// Negative counts take "other" as well: -1 does not read as "one".
QString countForm(qint64 count) {
    switch (count) {
    case 0:
        return QStringLiteral("zero");
    case 1:
        return QStringLiteral("one");
    case 2:
        return QStringLiteral("two");
    default:
        return QStringLiteral("other");
    }
}
} // namespace

TranslationService::TranslationService(TranslationFileReader files,
                                       std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_preferences(std::move(preferences))
    , m_language(fallbackLanguage()) {}

TranslationService::~TranslationService() = default;

// Static, so the worker thread touches no member of the service. Failures come back as text with
// an empty table, which lets both callers pass either outcome to apply.
TranslationService::Loaded TranslationService::load(const TranslationFileReader& files, const QString& code) {
    try {
        return {TranslationTable::parse(files(code)), {}};
    } catch (const TranslationFileException& error) {
        return {{}, error.message()};
    } catch (const std::exception& error) {
        return {{}, QString::fromUtf8(error.what())};
    }
}

QCoro::Task<> TranslationService::initialise(const QString& systemLocaleName) {
    const Lifetime life(this);
    m_systemLocale = canonicalLocaleName(systemLocaleName);
    // Default-constructed QLocale objects follow the system locale from here on, not the language
    // chosen for the texts; setLanguage leaves this alone.
    QLocale::setDefault(QLocale(m_systemLocale));
    const std::optional<QString> saved = savedLanguage(*m_preferences);
    // A saved code that is not supported ends at the fallback language, not at the system locale.
    const QString language = matchSupportedLanguage(saved.value_or(m_systemLocale));
    const quint64 attempt = ++m_switches;
    Loaded loaded = co_await QtConcurrent::run(&TranslationService::load, m_files, language);
    // life is tested first, so m_switches is not read once the service is gone.
    if (!life || attempt != m_switches)
        co_return;
    apply(language, std::move(loaded));
}

QCoro::Task<> TranslationService::setLanguage(const QString& code) {
    const Lifetime life(this);
    const QString language = matchSupportedLanguage(code);
    // Compared with the language being loaded, if there is one. With "en" shown and "de" loading,
    // choosing "en" again must start a new load, or "de" would still take over.
    const QString target = m_pendingLanguage.isEmpty() ? m_language : m_pendingLanguage;
    // After a failed load the same language may be chosen again, which retries the file.
    if (language == target && m_loadError.isEmpty())
        co_return;
    const quint64 attempt = ++m_switches;
    m_pendingLanguage = language;
    Loaded loaded = co_await QtConcurrent::run(&TranslationService::load, m_files, language);
    // A later choice overtakes this one; only the last is shown and saved.
    if (!life || attempt != m_switches)
        co_return;
    m_pendingLanguage.clear();
    const bool loadedWell = loaded.error.isEmpty();
    apply(language, std::move(loaded));
    // A file that cannot be loaded is not remembered, so the next start is not stuck on it.
    if (!loadedWell)
        co_return;
    // The local pointer keeps the store alive if the service is destroyed during the save; no
    // member is used after this point.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    const bool saved = co_await preferences->setString(localePreference(), language);
    if (!saved)
        appLogger().warning(QStringLiteral("Localization: the chosen language could not be saved"));
}

// A failed load still makes the code current, with an empty table, so every lookup then shows its
// key.
void TranslationService::apply(const QString& code, Loaded loaded) {
    m_language = code;
    m_table = std::move(loaded.table);
    m_loadError = std::move(loaded.error);
    if (!m_loadError.isEmpty())
        appLogger().warning(QStringLiteral("Localization: ") + code + QStringLiteral(" not loaded: ") +
                            m_loadError);
    if (!m_table.ignoredKeys().isEmpty())
        appLogger().warning(QStringLiteral("Localization: ") + code +
                            QStringLiteral(" has values that are not texts: ") +
                            m_table.ignoredKeys().mid(0, 10).join(QStringLiteral(", ")));
    // Emitted last, because slots read the new language and texts straight away.
    Q_EMIT languageChanged();
}

QString TranslationService::translate(const QString& key, const QStringList& positional,
                                      const NamedArgs& named) const {
    const QString* text = m_table.find(key);
    return text ? substitute(*text, positional, named) : key;
}

// For key "files" and count 2, "files.two" is tried first; if it is missing, "files.other" with
// the text "{} files" gives "2 files".
QString TranslationService::translatePlural(const QString& key, qint64 count, const NamedArgs& named) const {
    const QString form = countForm(count);
    QString chosen = pluralKey(key, form);
    if (form == QLatin1String("other") || !m_table.contains(chosen))
        chosen = pluralKey(key, QStringLiteral("other"));
    return translate(chosen, {QString::number(count)}, named);
}

QString TranslationService::translateCldrPlural(const QString& key, qint64 count,
                                                const NamedArgs& named) const {
    QString chosen = pluralKey(key, pluralCategory(m_language, count));
    if (!m_table.contains(chosen))
        chosen = pluralKey(key, QStringLiteral("other"));
    // No positional argument is passed, unlike in translatePlural: a text that shows the count
    // needs it among the named arguments.
    return translate(chosen, {}, named);
}

bool TranslationService::keyExists(const QString& key) const {
    return m_table.contains(key);
}

} // namespace korvel::l10n
