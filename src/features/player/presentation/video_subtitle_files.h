#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// A subtitle file lying next to a media file.
struct ExternalSubtitle {
    QString path;
    // The language code of its name as written; empty when it has none.
    QString language;
    // The language's name, the upper-cased code, or "Subtitle".
    QString label;
    // Without the dot, as written.
    QString extension;
    bool operator==(const ExternalSubtitle&) const = default;
};

// The name of a two-letter language code ("en"), matched in any case; empty
// when unknown.
QString subtitleLanguageName(const QString& code);
// The entry for the file at `path` when its name starts with `base` (the
// media's name without its extension) and ends with a subtitle extension.
std::optional<ExternalSubtitle> externalSubtitleFor(const QString& base, const QString& path);
// The subtitle files of `folder` for the media named `base`, not looking into
// subfolders or through links. `keepGoing` is asked before every entry; once
// it says no, the listing stops and gives none.
std::optional<QList<ExternalSubtitle>> scanSubtitleFolder(const QString& folder, const QString& base,
                                                          const std::function<bool()>& keepGoing);

} // namespace korvel
