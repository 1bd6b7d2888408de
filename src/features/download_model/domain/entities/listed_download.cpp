#include "features/download_model/domain/entities/listed_download.h"

namespace korvel::ListedDownload {

namespace {

// A cut text is the beginning of the stored one.
void restoreCut(QString& listed, const QString& stored) {
    if (listed.size() < stored.size() && stored.startsWith(listed))
        listed = stored;
}

void restoreCut(OptionalText& listed, const OptionalText& stored) {
    if (listed && stored && listed->size() < stored->size() && stored->startsWith(*listed))
        listed = stored;
}

// An absent text stands for one too long to list.
void restoreDropped(OptionalText& listed, const OptionalText& stored, int limit) {
    if (!listed && stored && stored->size() > limit)
        listed = stored;
}

bool atCut(const QString& text) {
    // The cut counts characters; a character beyond the first plane is two
    // UTF-16 units, so a cut text is at least as many units long.
    return text.size() >= kShownTextLimit;
}

bool atCut(const OptionalText& text) {
    return text && atCut(*text);
}

} // namespace

bool mayHoldCutTexts(const DownloadEntity& listed) {
    return atCut(listed.url) || atCut(listed.sourceUrl) || atCut(listed.userNote) || atCut(listed.title) ||
           atCut(listed.description) || atCut(listed.uploader) || atCut(listed.playlistTitle) ||
           atCut(listed.errorMessage) || atCut(listed.qualityLabel) || atCut(listed.uploadDate) ||
           atCut(listed.sourceCollectionUrl);
}

DownloadEntity withStoredTexts(DownloadEntity listed, const DownloadEntity& stored) {
    if (listed.id != stored.id)
        return listed;
    restoreCut(listed.url, stored.url);
    restoreCut(listed.sourceUrl, stored.sourceUrl);
    restoreCut(listed.userNote, stored.userNote);
    for (auto field : {&DownloadEntity::title, &DownloadEntity::description, &DownloadEntity::uploader,
                       &DownloadEntity::playlistTitle, &DownloadEntity::errorMessage, &DownloadEntity::qualityLabel,
                       &DownloadEntity::uploadDate, &DownloadEntity::sourceCollectionUrl})
        restoreCut(listed.*field, stored.*field);
    if (listed.chaptersJson == kChaptersElided && stored.chaptersJson && stored.chaptersJson->size() > kChaptersLimit)
        listed.chaptersJson = stored.chaptersJson;
    restoreDropped(listed.thumbnail, stored.thumbnail, kLinkLimit);
    restoreDropped(listed.localThumbnailPath, stored.localThumbnailPath, kLinkLimit);
    restoreDropped(listed.executionPlanJson, stored.executionPlanJson, kPlanLimit);
    restoreDropped(listed.recurrenceRuleJson, stored.recurrenceRuleJson, kPlanLimit);
    return listed;
}

} // namespace korvel::ListedDownload
