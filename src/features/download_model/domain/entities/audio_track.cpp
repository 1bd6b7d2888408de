/*
 * Turns the audio formats of a video into a list of languages to choose from and picks the one to
 * start with. Formats are merged by language code, keeping the best bitrate and the original mark,
 * then sorted so that original tracks lead. The default is chosen from such a list by preference,
 * then original mark, then position. Naming, printing and hashing each work on a single track.
 */
#include "features/download_model/domain/entities/audio_track.h"

#include "core/utils/hash_combine.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace korvel {
namespace {
const QHash<QString, QString>& languageNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Lookup is case-sensitive, and zh-Hans and zh-Hant have entries of their own beside
    // plain zh.
    static const QHash<QString, QString> names{
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("bn"), QStringLiteral("বাংলা")},
        {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("el"), QStringLiteral("Ελληνικά")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("fi"), QStringLiteral("Suomi")},
        {QStringLiteral("fil"), QStringLiteral("Filipino")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("he"), QStringLiteral("עברית")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("hu"), QStringLiteral("Magyar")},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("uk"), QStringLiteral("Українська")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("kn"), QStringLiteral("ಕನ್ನಡ")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("ml"), QStringLiteral("മലയാളം")},
        {QStringLiteral("mr"), QStringLiteral("मराठी")},
        {QStringLiteral("ms"), QStringLiteral("Bahasa Melayu")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("no"), QStringLiteral("Norsk")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("ro"), QStringLiteral("Română")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("ta"), QStringLiteral("தமிழ்")},
        {QStringLiteral("te"), QStringLiteral("తెలుగు")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("ur"), QStringLiteral("اردو")},
        {QStringLiteral("zh"), QStringLiteral("中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
    };
    return names;
}
} // namespace

QString AudioTrack::toString() const
{
    QString text = QStringLiteral("AudioTrack(") + code;
    if (isOriginal)
        text += QStringLiteral(", original");
    // std::llround has no defined result for infinity or NaN, hence the finite check; 127.6 prints
    // as 128kbps.
    if (bestAbr && std::isfinite(*bestAbr))
        text += QStringLiteral(", ") + QString::number(std::llround(*bestAbr)) + QStringLiteral("kbps");
    return text + QLatin1Char(')');
}

QString AudioTrack::displayName() const
{
    const auto& names = languageNames();
    if (const auto it = names.constFind(code); it != names.constEnd())
        return *it;
    // Retries with the part before the first hyphen: pt-BR has no entry of its own and becomes
    // Português.
    if (const auto it = names.constFind(code.section(QLatin1Char('-'), 0, 0)); it != names.constEnd())
        return *it;
    return code;
}

QList<AudioTrack> AudioTrack::collect(const QList<FormatRecord>& records)
{
    QList<AudioTrack> tracks; // insertion order
    for (const FormatRecord& record : records) {
        // A missing language and a blank one both end up empty here, and such a format joins no
        // track.
        const QString language = record.language.value_or(QString()).trimmed();
        if (language.isEmpty())
            continue;
        const bool original = record.languagePreference.value_or(0) > 0;
        const auto it = std::find_if(tracks.begin(), tracks.end(),
                                     [&](const AudioTrack& t) { return t.code == language; });
        if (it == tracks.end()) {
            tracks.append({language, original, record.abr});
            continue;
        }
        // A missing bitrate counts as 0, so a known positive one replaces it; on a tie the earlier
        // value stays.
        if (record.abr.value_or(0) > it->bestAbr.value_or(0))
            it->bestAbr = record.abr;
        // One format with a positive preference marks the whole language as original, wherever it
        // stands in the input.
        it->isOriginal = it->isOriginal || original;
    }
    // A single language leaves nothing to choose, so the result is empty then too, not a list of
    // one.
    if (tracks.size() < 2)
        return {};
    // Original tracks come first, then code order: en, fr (original), de becomes fr, de, en.
    std::stable_sort(tracks.begin(), tracks.end(), [](const AudioTrack& a, const AudioTrack& b) {
        if (a.isOriginal != b.isOriginal)
            return a.isOriginal;
        return a.code < b.code;
    });
    return tracks;
}

std::optional<AudioTrack> AudioTrack::pickDefault(const QList<AudioTrack>& tracks,
                                                  const std::optional<QString>& preferred)
{
    if (tracks.isEmpty())
        return std::nullopt;
    const QString wanted = preferred.value_or(QString()).trimmed().toLower();
    if (!wanted.isEmpty()) {
        for (const AudioTrack& t : tracks) {
            if (t.code.toLower() == wanted)
                return t;
        }
        // Reached only when no code matched in full: wanted "en" takes en-US here. Only the
        // track's code is cut, so wanted "en-US" does not select a plain en track.
        for (const AudioTrack& t : tracks) {
            if (t.code.toLower().section(QLatin1Char('-'), 0, 0) == wanted)
                return t;
        }
    }
    for (const AudioTrack& t : tracks) {
        if (t.isOriginal)
            return t;
    }
    return tracks.first();
}

size_t qHash(const AudioTrack& track, size_t seed)
{
    // bestAbr stays out because equality ignores it, and equal tracks must hash equally.
    hashCombine(seed, track.code);
    hashCombine(seed, track.isOriginal);
    return seed;
}

} // namespace korvel
