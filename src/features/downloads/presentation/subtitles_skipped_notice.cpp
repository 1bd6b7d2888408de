#include "features/downloads/presentation/subtitles_skipped_notice.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/utils/async/detach.h"

#include <QLocale>
#include <QMap>
#include <array>
#include <utility>

namespace korvel {

namespace {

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
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return locale.nativeLanguageName();
}

QCoro::Task<> showSkippedSubtitlesOnDesktop(std::function<QCoro::Task<>(QString, QString)> show, QString title,
                                            QString body, std::function<void(const QString&)> warn) {
    const Caught<void> shown = co_await caught(show(title, body));
    if (shown.isFailure() && warn)
        warn(QStringLiteral("[YtDlp] Skipped-subtitles notification failed: ") + errorText(shown.exceptionOrNull()));
}

} // namespace

QString subtitleLanguageName(const QString& code, const std::function<QString(const QString& key)>& tr) {
    const QString trimmed = code.trimmed();
    QString normalized = trimmed;
    normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString base = normalized.section(QLatin1Char('_'), 0, 0).toLower();
    for (const auto& [named, key] : kNamedSubtitleLanguages) {
        if (base != QLatin1String(named))
            continue;
        const QString name = tr(QStringLiteral("home.advancedDefaults.") + QLatin1String(key));
        return normalized.contains(QLatin1Char('_')) ? name + QStringLiteral(" (") + trimmed + QLatin1Char(')') : name;
    }
    for (const QString& candidate : {normalized, base}) {
        const QString native = nativeSubtitleLanguageName(candidate);
        if (!native.isEmpty())
            return native;
    }
    return code;
}

SubtitlesSkippedNotice::SubtitlesSkippedNotice(Deps deps)
    : m_deps(std::move(deps)) {}

void SubtitlesSkippedNotice::report(const QStringList& languageCodes) const {
    const auto tr = m_deps.tr;
    QStringList names;
    for (const QString& code : languageCodes)
        names << subtitleLanguageName(code, [tr](const QString& key) { return tr(key, {}); });
    const QString title = tr(QStringLiteral("downloads.subtitlesSkippedTitle"), {});
    const QString body =
        tr(QStringLiteral("downloads.subtitlesSkippedBody"), {{QStringLiteral("languages"), names.join(QStringLiteral(", "))}});
    if (m_deps.addInApp)
        m_deps.addInApp(title, body);
    if (m_deps.showOnDesktop && m_deps.notificationsEnabled && m_deps.notificationsEnabled())
        detach(showSkippedSubtitlesOnDesktop(m_deps.showOnDesktop, title, body, m_deps.warn), nullptr);
}

} // namespace korvel
