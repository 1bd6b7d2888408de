#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// In the order of the chips and groups on screen.
enum class FaqCategory {
    gettingStarted,
    downloadProblems,
    qualityFormats,
    subtitles,
    playlists,
    browser,
    files,
    studio,
    network,
    appPrivacy
};
inline constexpr int kFaqCategoryCount = 10;

QString toString(FaqCategory category);

struct FaqEntry {
    const char* key;
    FaqCategory category;

    QString question() const;
    QString answer() const;
    // Question and answer joined by a space, lower-cased: what a search matches.
    QString haystack() const;
};

// Every entry, in the order they show within their category.
const QList<FaqEntry>& faqEntries();
int faqCategoryCount(FaqCategory category);
QString faqCategoryLabel(FaqCategory category);
QString faqAllLabel();
std::optional<FaqEntry> faqEntry(const QString& key);
// "{app}" becomes the brand's display name.
QString faqBrand(QString text);

// A trimmed, non-empty query searches every entry and ignores the category;
// else the category's entries, or all of them for none.
QList<FaqEntry> visibleFaqEntries(const QString& query, std::optional<FaqCategory> category);

} // namespace korvel
