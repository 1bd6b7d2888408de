/*
 * Builds and searches a list of language names in the interface language. ensure must run before
 * the sorted, featured and filtered lists are read, since it fills the label map and the sorted
 * codes they draw on; it does the work again only for a new locale. resolve supplies the names
 * from the catalogue and the app's own texts, and label also calls it for codes the map lacks.
 */
#include "features/command_bar/domain/language_list.h"

#include "core/platform/locale_name_catalogue.h"

#include <algorithm>

namespace korvel {
namespace {

// Covers the same 15 codes as featuredOrder. Other codes give an empty key, which resolve takes as
// having no text of the app's own.
QString ownTextKey(const QString& code)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("ar"), QStringLiteral("languageArabic")},
        {QStringLiteral("de"), QStringLiteral("languageGerman")},
        {QStringLiteral("en"), QStringLiteral("languageEnglish")},
        {QStringLiteral("es"), QStringLiteral("languageSpanish")},
        {QStringLiteral("fr"), QStringLiteral("languageFrench")},
        {QStringLiteral("hi"), QStringLiteral("languageHindi")},
        {QStringLiteral("id"), QStringLiteral("languageIndonesian")},
        {QStringLiteral("ja"), QStringLiteral("languageJapanese")},
        {QStringLiteral("ko"), QStringLiteral("languageKorean")},
        {QStringLiteral("pt"), QStringLiteral("languagePortuguese")},
        {QStringLiteral("ru"), QStringLiteral("languageRussian")},
        {QStringLiteral("th"), QStringLiteral("languageThai")},
        {QStringLiteral("tr"), QStringLiteral("languageTurkish")},
        {QStringLiteral("vi"), QStringLiteral("languageVietnamese")},
        {QStringLiteral("zh"), QStringLiteral("languageChinese")}};
    const auto it = keys.constFind(code);
    return it == keys.constEnd() ? QString() : QStringLiteral("home.advancedDefaults.") + *it;
}

// Turns blank text into no value, so resolve can move on to its next source. Text that passes is
// returned untrimmed.
std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

const QStringList& LanguageList::candidateCodes()
{
    static const QStringList codes = QStringLiteral(
        "aa ab ae af ak am an ar as av ay az ba be bg bh bi bm bn bo br bs ca ce ch co cr cs cu cv cy da de dv dz "
        "ee el en eo es et eu fa ff fi fj fo fr fy ga gd gl gn gu gv ha he hi ho hr ht hu hy hz ia id ie ig ii ik "
        "io is it iu ja jv ka kg ki kj kk kl km kn ko kr ks ku kv kw ky la lb lg li ln lo lt lu lv mg mh mi mk ml "
        "mn mr ms mt my na nb nd ne ng nl nn no nr nv ny oc oj om or os pa pi pl ps pt qu rm rn ro ru rw sa sc sd "
        "se sg si sk sl sm sn so sq sr ss st su sv sw ta te tg th ti tk tl tn to tr ts tt tw ty ug uk ur uz ve vi "
        "vo wa wo xh yi yo za zh zu")
                                         .split(QLatin1Char(' '));
    return codes;
}

const QStringList& LanguageList::featuredOrder()
{
    static const QStringList codes = QStringLiteral("en vi es pt ja ar de fr hi id ko ru th tr zh").split(QLatin1Char(' '));
    return codes;
}

// The catalogue is kept by reference and must outlive this object.
LanguageList::LanguageList(const LocaleNameCatalogue& catalogue, Translate tr)
    : m_catalogue(catalogue), m_tr(std::move(tr))
{
}

// Tries the catalogue's name in the current locale, then the app's own translation, then the
// language's native name. The first that is not blank wins; none means the code has no usable
// name.
std::optional<QString> LanguageList::resolve(const QString& code) const
{
    if (auto name = nonBlank(m_catalogue.displayName(m_locale, code)))
        return name;
    if (const QString key = ownTextKey(code); !key.isEmpty()) {
        if (auto own = nonBlank(m_tr(key, {})))
            return own;
    }
    return nonBlank(m_catalogue.nativeName(code));
}

void LanguageList::ensure(const QString& interfaceLocale)
{
    // m_builtFor is optional, so a first call with an empty locale still builds the list.
    if (m_builtFor == interfaceLocale)
        return;
    m_builtFor = interfaceLocale;
    // Must be set before the loop, because resolve reads m_locale.
    m_locale = interfaceLocale;
    m_labels.clear();
    m_sorted.clear();
    for (const QString& code : candidateCodes()) {
        // Codes without a name enter neither container, so the picker never lists a nameless row
        // from m_sorted.
        if (auto name = resolve(code)) {
            m_labels.insert(code, *name);
            m_sorted.append(code);
        }
    }
    // Plain code-unit order of the names, as the picker lists them.
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [this](const QString& a, const QString& b) { return m_labels.value(a) < m_labels.value(b); });
}

QString LanguageList::label(const QString& code) const
{
    if (const auto it = m_labels.constFind(code); it != m_labels.constEnd())
        return *it;
    // Reached for codes outside the candidates, or before ensure has run; the last resort is a
    // general caption instead of a blank.
    if (auto name = resolve(code))
        return *name;
    return m_tr(QStringLiteral("home.advancedDefaults.preferredLanguage"), {});
}

QStringList LanguageList::featuredCodes() const
{
    QStringList out;
    for (const QString& code : featuredOrder()) {
        if (m_labels.contains(code))
            out.append(code);
    }
    return out;
}

QStringList LanguageList::filtered(const QString& query, const QString& currentCode) const
{
    const QString q = query.trimmed().toLower();
    QStringList out;
    if (q.isEmpty()) {
        // The current code leads even if it has no stored label, and the check below keeps it from
        // appearing twice: with de current, the list starts de, en, vi.
        if (!currentCode.isEmpty())
            out.append(currentCode);
        for (const QString& code : featuredCodes()) {
            if (!out.contains(code))
                out.append(code);
        }
        return out;
    }
    for (const QString& code : m_sorted) {
        // The code matches by its start, the name anywhere. With English names, "en" finds en, and
        // also fr through French.
        if (code.toLower().startsWith(q) || m_labels.value(code).toLower().contains(q))
            out.append(code);
    }
    return out;
}

} // namespace korvel
