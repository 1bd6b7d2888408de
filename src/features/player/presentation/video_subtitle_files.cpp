/*
 * Turns the files lying beside a video into subtitle entries, judging them by name alone without
 * opening any. The folder scan passes the path of each entry that isn't a link to the name check,
 * which looks up the language code to form a label. Nothing but constant tables is kept between
 * calls, and the caller can stop a scan midway through its callback.
 */
#include "features/player/presentation/video_subtitle_files.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

namespace korvel {

QString subtitleLanguageName(const QString& code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("en"), QStringLiteral("English")},    {QStringLiteral("es"), QStringLiteral("Spanish")},
        {QStringLiteral("ar"), QStringLiteral("Arabic")},     {QStringLiteral("vi"), QStringLiteral("Vietnamese")},
        {QStringLiteral("fr"), QStringLiteral("French")},     {QStringLiteral("hi"), QStringLiteral("Hindi")},
        {QStringLiteral("zh"), QStringLiteral("Chinese")},    {QStringLiteral("de"), QStringLiteral("German")},
        {QStringLiteral("id"), QStringLiteral("Indonesian")}, {QStringLiteral("ja"), QStringLiteral("Japanese")},
        {QStringLiteral("pt"), QStringLiteral("Portuguese")}, {QStringLiteral("th"), QStringLiteral("Thai")},
        {QStringLiteral("ko"), QStringLiteral("Korean")},     {QStringLiteral("ru"), QStringLiteral("Russian")},
        {QStringLiteral("it"), QStringLiteral("Italian")},
    };
    // An unknown code gives an empty string, which the caller below takes as its cue to show the
    // code itself.
    return names.value(code.toLower());
}

std::optional<ExternalSubtitle> externalSubtitleFor(const QString& base, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // This match is case-sensitive, while the extension is compared in lower case.
    if (!name.startsWith(base))
        return std::nullopt;
    const QString rest = name.mid(base.size());
    const QString lower = rest.toLower();
    static const QStringList accepted{QStringLiteral(".srt"), QStringLiteral(".vtt"), QStringLiteral(".ass"),
                                      QStringLiteral(".ssa")};
    if (std::none_of(accepted.begin(), accepted.end(), [&lower](const QString& ext) { return lower.endsWith(ext); }))
        return std::nullopt;
    const QStringList parts = rest.split(QLatin1Char('.'));
    ExternalSubtitle subtitle{path, QString(), QStringLiteral("Subtitle"), parts.last()};
    // With base "Movie", "Movie.srt" splits into "" and "srt" and keeps the plain label;
    // "Movie.en.srt" splits into "", "en" and "srt", so the next-to-last part is the code and the
    // label becomes "English".
    if (parts.size() >= 3) {
        subtitle.language = parts.at(parts.size() - 2);
        const QString named = subtitleLanguageName(subtitle.language);
        subtitle.label = named.isEmpty() ? subtitle.language.toUpper() : named;
    }
    return subtitle;
}

std::optional<QList<ExternalSubtitle>> scanSubtitleFolder(const QString& folder, const QString& base,
                                                          const std::function<bool()>& keepGoing)
{
    QList<ExternalSubtitle> found;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        // A stopped scan gives no value, distinct from the empty list that means nothing matched.
        if (!keepGoing())
            return std::nullopt;
        // next() has to run first, because fileInfo() describes the entry it moved to.
        const QString path = entries.next();
        // A link is not followed, whatever it points at.
        if (entries.fileInfo().isSymLink())
            continue;
        if (std::optional<ExternalSubtitle> subtitle = externalSubtitleFor(base, path))
            found.append(*subtitle);
    }
    return found;
}

} // namespace korvel
