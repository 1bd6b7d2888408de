/*
 * Tells the user which subtitle languages were left out of a download. report() turns the language
 * codes into readable names, fills them into a translated title and body, and always adds the
 * in-app notice; the desktop notification follows only where it is allowed. The desktop part runs
 * detached, so its failure is logged and does not reach the caller.
 */
#include "features/downloads/presentation/subtitles_skipped_notice.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"

#include <QLocale>
#include <QMap>
#include <array>
#include <utility>

namespace korvel {

namespace {

// Pairs a lower-case base code with the last part of its text key. Languages listed here are named
// in the app's language, others by their own native name.
constexpr std::array<std::pair<const char*, const char*>, 15> kNamedSubtitleLanguages{{
    {"ar", "languageArabic"},     {"de", "languageGerman"},     {"en", "languageEnglish"},
    {"es", "languageSpanish"},    {"fr", "languageFrench"},     {"hi", "languageHindi"},
    {"id", "languageIndonesian"}, {"ja", "languageJapanese"},   {"ko", "languageKorean"},
    {"pt", "languagePortuguese"}, {"ru", "languageRussian"},    {"th", "languageThai"},
    {"tr", "languageTurkish"},    {"vi", "languageVietnamese"}, {"zh", "languageChinese"},
}};

// The language's own name as the locale data gives it; empty when it knows none.
QString nativeSubtitleLanguageName(const QString& code) {
    const QLocale locale(code);
    // QLocale falls back to the C locale for a code it cannot resolve, so that result means the
    // name is unknown.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return locale.nativeLanguageName();
}

// Takes its arguments by value because it can outlive the report() call that started it; the
// shared pointer keeps the outlets alive until the notification is done.
QCoro::Task<> showSkippedSubtitlesOnDesktop(std::shared_ptr<DownloadNoticeOutlets> outlets, QString title,
                                            QString body) {
    try {
        co_await outlets->showOnDesktop(std::move(title), std::move(body));
    } catch (...) {
        appLogger().warning(QStringLiteral("[YtDlp] Skipped-subtitles notification failed: ")
                            + errorText(std::current_exception()));
    }
}

} // namespace

// Tries the translated names, then the locale data, then gives back the code itself. "pt-BR"
// becomes "pt_BR" with base "pt", which is listed, so the result is the Portuguese name followed
// by " (pt-BR)"; plain "pt" gets the name alone.
QString subtitleLanguageName(const QString& code, const DownloadTexts& texts) {
    const QString trimmed = code.trimmed();
    QString normalized = trimmed;
    normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString base = normalized.section(QLatin1Char('_'), 0, 0).toLower();
    for (const auto& [named, key] : kNamedSubtitleLanguages) {
        if (base != QLatin1String(named))
            continue;
        const QString name = texts.text(QStringLiteral("home.advancedDefaults.") + QLatin1String(key));
        return normalized.contains(QLatin1Char('_')) ? name + QStringLiteral(" (") + trimmed + QLatin1Char(')') : name;
    }
    // The full code goes first because the region can change the native name; the base is the
    // fallback. For "nl-BE" that means "nl_BE", then "nl".
    for (const QString& candidate : {normalized, base}) {
        const QString native = nativeSubtitleLanguageName(candidate);
        if (!native.isEmpty())
            return native;
    }
    return code;
}

SubtitlesSkippedNotice::SubtitlesSkippedNotice(std::shared_ptr<const DownloadTexts> texts,
                                               std::shared_ptr<DownloadNoticeOutlets> outlets)
    : m_texts(requiredPort(std::move(texts), "SubtitlesSkippedNotice", "notice texts"))
    , m_outlets(requiredPort(std::move(outlets), "SubtitlesSkippedNotice", "notice outlets")) {}

void SubtitlesSkippedNotice::report(const QStringList& languageCodes) const {
    const DownloadTexts& texts = *m_texts;
    QStringList names;
    for (const QString& code : languageCodes)
        names << subtitleLanguageName(code, texts);
    const QString title = texts.text(QStringLiteral("downloads.subtitlesSkippedTitle"));
    const QString body = texts.text(QStringLiteral("downloads.subtitlesSkippedBody"),
                                    {{QStringLiteral("languages"), names.join(QStringLiteral(", "))}});
    // The in-app notice comes first and does not depend on the desktop permission or on how that
    // notification ends.
    m_outlets->addInApp(title, body);
    if (m_outlets->desktopAllowed())
        detach(showSkippedSubtitlesOnDesktop(m_outlets, title, body), nullptr);
}

} // namespace korvel
