/*
 * Maps the language tags found on streams to rows of one fixed table, and serves the labels and
 * search results built from it. Tags of any form go through normalise first, which yields a table
 * key where it can; find and label then look that key up. The table, the index over it and the
 * aliases do not change after they are built. Labels are the exception to fixed data, since the
 * "und" row is translated on request.
 */
#include "features/studio/domain/studio_languages.h"

#include "features/studio/domain/studio_text.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace korvel {

namespace {

// Each key must be unique, as the index holds one position per key. Keys and codes are written in
// lower case because normalise and matching compare them with lower-cased text.
const QList<SubLang> kRows = {
    {"afr", "Afrikaans", "Afrikaans", "af"},
    {"alb", "Albanian", "Shqip", "sq"},
    {"amh", "Amharic", "አማርኛ", "am"},
    {"ara", "Arabic", "العربية", "ar"},
    {"arm", "Armenian", "Հայերեն", "hy"},
    {"aze", "Azerbaijani", "Azərbaycan", "az"},
    {"ben", "Bangla", "বাংলা", "bn"},
    {"baq", "Basque", "Euskara", "eu"},
    {"bel", "Belarusian", "Беларуская", "be"},
    {"bos", "Bosnian", "Bosanski", "bs"},
    {"bul", "Bulgarian", "Български", "bg"},
    {"bur", "Burmese", "မြန်မာ", "my"},
    {"cat", "Catalan", "Català", "ca"},
    {"chi", "Chinese", "中文", "zh"},
    {"hrv", "Croatian", "Hrvatski", "hr"},
    {"cze", "Czech", "Čeština", "cs"},
    {"dan", "Danish", "Dansk", "da"},
    {"dut", "Dutch", "Nederlands", "nl"},
    {"eng", "English", "English", "en"},
    {"epo", "Esperanto", "Esperanto", "eo"},
    {"est", "Estonian", "Eesti", "et"},
    {"fil", "Filipino", "Filipino", "fil"},
    {"fin", "Finnish", "Suomi", "fi"},
    {"fre", "French", "Français", "fr"},
    {"glg", "Galician", "Galego", "gl"},
    {"geo", "Georgian", "ქართული", "ka"},
    {"ger", "German", "Deutsch", "de"},
    {"gre", "Greek", "Ελληνικά", "el"},
    {"guj", "Gujarati", "ગુજરાતી", "gu"},
    {"hau", "Hausa", "Hausa", "ha"},
    {"heb", "Hebrew", "עברית", "he"},
    {"hin", "Hindi", "हिन्दी", "hi"},
    {"hun", "Hungarian", "Magyar", "hu"},
    {"ice", "Icelandic", "Íslenska", "is"},
    {"ind", "Indonesian", "Indonesia", "id"},
    {"gle", "Irish", "Gaeilge", "ga"},
    {"ita", "Italian", "Italiano", "it"},
    {"jpn", "Japanese", "日本語", "ja"},
    {"jav", "Javanese", "Basa Jawa", "jv"},
    {"kan", "Kannada", "ಕನ್ನಡ", "kn"},
    {"kaz", "Kazakh", "Қазақ", "kk"},
    {"khm", "Khmer", "ខ្មែរ", "km"},
    {"kor", "Korean", "한국어", "ko"},
    {"kur", "Kurdish", "Kurdî", "ku"},
    {"kir", "Kyrgyz", "Кыргызча", "ky"},
    {"lao", "Lao", "ລາວ", "lo"},
    {"lav", "Latvian", "Latviešu", "lv"},
    {"lit", "Lithuanian", "Lietuvių", "lt"},
    {"ltz", "Luxembourgish", "Lëtzebuergesch", "lb"},
    {"mac", "Macedonian", "Македонски", "mk"},
    {"mlg", "Malagasy", "Malagasy", "mg"},
    {"may", "Malay", "Bahasa Melayu", "ms"},
    {"mal", "Malayalam", "മലയാളം", "ml"},
    {"mlt", "Maltese", "Malti", "mt"},
    {"mao", "Maori", "Te Reo Māori", "mi"},
    {"mar", "Marathi", "मराठी", "mr"},
    {"mon", "Mongolian", "Монгол", "mn"},
    {"nep", "Nepali", "नेपाली", "ne"},
    {"nor", "Norwegian", "Norsk", "no"},
    {"pus", "Pashto", "پښتو", "ps"},
    {"per", "Persian", "فارسی", "fa"},
    {"pol", "Polish", "Polski", "pl"},
    {"por", "Portuguese", "Português", "pt"},
    {"pan", "Punjabi", "ਪੰਜਾਬੀ", "pa"},
    {"rum", "Romanian", "Română", "ro"},
    {"rus", "Russian", "Русский", "ru"},
    {"srp", "Serbian", "Српски", "sr"},
    {"snd", "Sindhi", "سنڌي", "sd"},
    {"sin", "Sinhala", "සිංහල", "si"},
    {"slo", "Slovak", "Slovenčina", "sk"},
    {"slv", "Slovenian", "Slovenščina", "sl"},
    {"som", "Somali", "Soomaali", "so"},
    {"spa", "Spanish", "Español", "es"},
    {"sun", "Sundanese", "Basa Sunda", "su"},
    {"swa", "Swahili", "Kiswahili", "sw"},
    {"swe", "Swedish", "Svenska", "sv"},
    {"tgk", "Tajik", "Тоҷикӣ", "tg"},
    {"tam", "Tamil", "தமிழ்", "ta"},
    {"tel", "Telugu", "తెలుగు", "te"},
    {"tha", "Thai", "ไทย", "th"},
    {"tur", "Turkish", "Türkçe", "tr"},
    {"ukr", "Ukrainian", "Українська", "uk"},
    {"urd", "Urdu", "اردو", "ur"},
    {"uzb", "Uzbek", "Oʻzbekcha", "uz"},
    {"vie", "Vietnamese", "Tiếng Việt", "vi"},
    {"wel", "Welsh", "Cymraeg", "cy"},
    {"xho", "Xhosa", "isiXhosa", "xh"},
    {"yid", "Yiddish", "ייִדיש", "yi"},
    {"yor", "Yoruba", "Yorùbá", "yo"},
    {"zul", "Zulu", "isiZulu", "zu"},
    {"und", "Other / unknown", "", "sub"},
};

// Terminology codes that name a row by another key.
const QHash<QString, QString> kAliases = {
    {"sqi", "alb"}, {"hye", "arm"}, {"eus", "baq"}, {"mya", "bur"},
    {"zho", "chi"}, {"ces", "cze"}, {"nld", "dut"}, {"fra", "fre"},
    {"kat", "geo"}, {"deu", "ger"}, {"ell", "gre"}, {"isl", "ice"},
    {"mkd", "mac"}, {"msa", "may"}, {"mri", "mao"}, {"fas", "per"},
    {"ron", "rum"}, {"slk", "slo"}, {"cym", "wel"}};

// Built on the first call and kept from then on. It stores positions in kRows, which stay valid
// because that list is const.
const QHash<QString, qsizetype>& indexByKey() {
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> map;
        for (qsizetype i = 0; i < kRows.size(); ++i)
            map.insert(kRows[i].key, i);
        return map;
    }();
    return index;
}

} // namespace

const QList<SubLang>& StudioLanguages::table() { return kRows; }

// Takes an exact key only: "eng" is found, while "en", "ENG" and "deu" are not until normalise has
// turned them into keys. The row is returned as a copy.
std::optional<SubLang> StudioLanguages::find(const QString& key) {
    const auto it = indexByKey().constFind(key);
    if (it == indexByKey().constEnd())
        return std::nullopt;
    return kRows[*it];
}

// Tries the key, then the short code, then the alias. "eng" returns as it is, "en" becomes "eng",
// " DEU " becomes "ger", and "xx" comes back as "xx". The result may therefore be outside the
// table, and find can still give none for it.
QString StudioLanguages::normalise(const QString& tag) {
    const QString t = tag.trimmed().toLower();
    if (t.isEmpty())
        return QStringLiteral("und");
    if (indexByKey().contains(t))
        return t;
    // Codes have no index, so this walks the table; it is reached only by tags that are not keys
    // already.
    for (const SubLang& row : kRows)
        if (row.code == t)
            return row.key;
    // The second argument is the default, which lets a tag that no table knows pass through
    // instead of being lost.
    return kAliases.value(t, t);
}

QString StudioLanguages::label(const QString& key) {
    const std::optional<SubLang> row = find(key);
    if (!row)
        return key.toUpper();
    // This row's English name is not shown; the translated text takes its place, so matching has
    // to search the label too.
    if (row->key == u"und")
        return StudioText::tr(QStringLiteral("studio.subtitles.langOther"));
    return row->english;
}

// Filters by substring, then sorts by what is shown. An empty query matches every row, and the
// alias codes are not searched.
QList<SubLang> StudioLanguages::matching(const QString& query) {
    const QString q = query.trimmed().toLower();
    QList<std::pair<QString, SubLang>> offered;
    for (const SubLang& row : kRows) {
        // The label is worked out once per row and its lower-cased form stored beside the row, so
        // the sort does not translate or convert again at each comparison.
        const QString shown = label(row.key);
        if (q.isEmpty() || row.english.toLower().contains(q) || row.native.toLower().contains(q) ||
            shown.toLower().contains(q) || row.key.contains(q) || row.code.contains(q))
            offered.append({shown.toLower(), row});
    }
    std::stable_sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) {
        const bool aLast = a.second.key == u"und";
        const bool bLast = b.second.key == u"und";
        // When exactly one of the two rows is "und", the other goes first whatever its label.
        // Returning bLast says so: it is true just when b is the "und" row.
        if (aLast != bLast)
            return bLast;
        return a.first < b.first;
    });
    QList<SubLang> rows;
    rows.reserve(offered.size());
    for (const auto& entry : offered)
        rows.append(entry.second);
    return rows;
}

// The tag is tested as given, so it must be lower-cased beforehand: "pt-br" passes, while "PT",
// "a/b" and an empty tag give the fallback. The fallback itself is not tested.
QString StudioLanguages::fileSafe(const QString& tag, const QString& fallback) {
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9-]{1,16}$"));
    return safe.match(tag).hasMatch() ? tag : fallback;
}

} // namespace korvel
