/*
 * Holds the editing rules of the TikTok download dialog without any input or output of its own.
 * Setters work on a draft of the options and return whether they accepted a change, so a caller
 * can tell when there is something to redraw. Loading is reported from outside: startLoadingPost
 * is followed by postLoaded or postFailed, and destinationLoaded unlocks pressing when the form
 * waits for a destination. The counting and label methods compute their answers from the draft and
 * the catalog on each call, so no cached totals can go stale.
 */
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_state.h"

#include <algorithm>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

const QList<TikTokProfileOutputBox>& TikTokProfileDialogState::outputBoxes()
{
    // Built once on first use and then shared. Each row ties a key to a member pointer, which lets
    // setOutput and chosenOutputCount work for a new output as soon as it has a row here;
    // selectedFileCount keeps its own list of selectors and needs a separate entry.
    static const QList<TikTokProfileOutputBox> boxes{
        {u"hd-video"_s, u"tiktokDownload.hdVideo"_s, u"tiktokDownload.hdVideoDescription"_s,
         &TikTokDownloadOptions::hdVideo},
        {u"sd-video"_s, u"tiktokDownload.sdVideo"_s, u"tiktokDownload.sdVideoDescription"_s,
         &TikTokDownloadOptions::sdVideo},
        {u"watermarked-video"_s, u"tiktokDownload.watermarkedVideo"_s,
         u"tiktokDownload.watermarkedVideoDescription"_s, &TikTokDownloadOptions::watermarkedVideo},
        {u"mp3-audio"_s, u"configDialog.audio"_s, u"tiktokDownload.originalAudio"_s, &TikTokDownloadOptions::mp3Audio},
        {u"photos"_s, u"tiktokDownload.photos"_s, u"tiktokDownload.photosDescription"_s,
         &TikTokDownloadOptions::photos},
    };
    return boxes;
}

// A form with usesLibraryFolders starts not ready, so canPress stays false until destinationLoaded
// runs. Other forms are ready at once.
TikTokProfileDialogState::TikTokProfileDialogState(TikTokDownloadOptions initial, Form form)
    : m_draft(std::move(initial))
    , m_form(form)
    , m_destinationReady(!form.usesLibraryFolders)
{
}

// Returns false and leaves the draft alone for an unknown key, for a value already set, and for
// switching off the last output. With only "mp3-audio" on, turning it off gives a copy without
// outputs, which is dropped.
bool TikTokProfileDialogState::setOutput(const QString& key, std::optional<bool> on)
{
    const auto& boxes = outputBoxes();
    const auto box = std::find_if(boxes.cbegin(), boxes.cend(), [&key](const auto& b) { return b.key == key; });
    if (box == boxes.cend())
        return false;
    // The edit is tried on a copy, so a rejected change never reaches the draft.
    TikTokDownloadOptions edited = m_draft;
    edited.*(box->option) = on.value_or(false);
    if (!edited.hasAnyOutput() || edited == m_draft)
        return false;
    m_draft = std::move(edited);
    return true;
}

bool TikTokProfileDialogState::setCreateLibraryFolder(std::optional<bool> on)
{
    // An absent value counts as off, as in setOutput.
    const bool value = on.value_or(false);
    if (m_draft.createLibraryFolder == value)
        return false;
    m_draft.createLibraryFolder = value;
    return true;
}

bool TikTokProfileDialogState::chooseFolder(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Set only here, which keeps a folder picked by the user distinguishable from one that came
    // with the initial options or from destinationLoaded.
    m_saveLocationChosen = true;
    m_draft.saveLocation = trimmed;
    return true;
}

void TikTokProfileDialogState::startLoadingPost()
{
    // An earlier catalog is kept while loading; post() hides it by testing the loading flag first.
    m_loadingCatalog = true;
    m_catalogFailed = false;
}

void TikTokProfileDialogState::postLoaded(TikTokPostCatalog catalog)
{
    m_catalog = std::move(catalog);
    m_catalogFailed = false;
    m_loadingCatalog = false;
}

void TikTokProfileDialogState::postFailed()
{
    m_catalogFailed = true;
    m_loadingCatalog = false;
}

void TikTokProfileDialogState::destinationLoaded(std::optional<QString> destination)
{
    // An absent destination clears the draft's folder, and effectiveSaveLocation then falls back
    // to the download folder.
    m_draft.saveLocation = std::move(destination);
    m_destinationReady = true;
}

bool TikTokProfileDialogState::beginApplying()
{
    // Refuses a second start while one is running, so each success must be paired with
    // endApplying, or canPress stays false for good.
    if (!canPress())
        return false;
    m_applying = true;
    return true;
}

TikTokProfileDialogState::Post TikTokProfileDialogState::post() const
{
    // The order of the tests matters: loading outranks failure, and failure outranks a catalog
    // left from an earlier load.
    if (m_loadingCatalog)
        return Post::loading;
    if (m_catalogFailed)
        return Post::failed;
    return m_catalog ? Post::resolved : Post::none;
}

QString TikTokProfileDialogState::effectiveSaveLocation(const QString& downloadFolder) const
{
    // An unset folder and one of nothing but spaces are treated alike.
    const QString chosen = m_draft.saveLocation.value_or(QString()).trimmed();
    return chosen.isEmpty() ? downloadFolder : chosen;
}

std::optional<QString> TikTokProfileDialogState::saveLocationLabel(const QString& downloadFolder) const
{
    if (!m_destinationReady)
        return std::nullopt;
    const QString location = effectiveSaveLocation(downloadFolder).trimmed();
    if (location.isEmpty())
        return u"Downloads"_s;
    // Takes the text after the last slash: "D:/Media/TikTok" gives "TikTok". A path ending in a
    // slash, such as "D:/" or "/", gives an empty part, so the whole path is shown instead.
    const QString last = location.section(u'/', -1);
    return last.trimmed().isEmpty() ? location : last;
}

bool TikTokProfileDialogState::savesToCollection() const
{
    return m_form.libraryFolderIsDestination && m_draft.createLibraryFolder;
}

int TikTokProfileDialogState::chosenOutputCount() const
{
    const auto& boxes = outputBoxes();
    return int(std::count_if(boxes.cbegin(), boxes.cend(), [this](const auto& b) { return m_draft.*(b.option); }));
}

// False when no catalog is loaded, because the null test comes before the search.
bool TikTokProfileDialogState::offers(TikTokMediaSelector selector) const
{
    return m_catalog && std::any_of(m_catalog->variants.cbegin(), m_catalog->variants.cend(),
                                    [selector](const auto& v) { return v.identity.selector == selector; });
}

int TikTokProfileDialogState::selectedFileCount() const
{
    if (!m_catalog)
        return 0;
    int count = 0;
    // Each of these outputs adds at most one file, however many variants share its selector, while
    // photos are counted one by one. With HD, SD and photos chosen and a post offering HD, audio
    // and five photos, the total is 1 + 0 + 5 = 6.
    const std::pair<bool, TikTokMediaSelector> singles[] = {
        {m_draft.hdVideo, TikTokMediaSelector::hdVideoNoWatermark},
        {m_draft.sdVideo, TikTokMediaSelector::sdVideoNoWatermark},
        {m_draft.watermarkedVideo, TikTokMediaSelector::videoWithWatermark},
        {m_draft.mp3Audio, TikTokMediaSelector::originalAudio},
    };
    for (const auto& [chosen, selector] : singles)
        count += chosen && offers(selector) ? 1 : 0;
    if (m_draft.photos) {
        count += int(std::count_if(m_catalog->variants.cbegin(), m_catalog->variants.cend(), [](const auto& v) {
            return v.identity.selector == TikTokMediaSelector::photo;
        }));
    }
    return count;
}

QList<TikTokMediaSelector> TikTokProfileDialogState::offeredOutputs() const
{
    QList<TikTokMediaSelector> offered;
    if (!m_catalog)
        return offered;
    for (const TikTokMediaVariant& variant : m_catalog->variants) {
        if (!offered.contains(variant.identity.selector))
            offered.append(variant.identity.selector);
    }
    // Duplicates are already gone, so the result depends only on the order of the selector enum
    // and not on how the catalog lists its variants.
    std::stable_sort(offered.begin(), offered.end());
    return offered;
}

} // namespace korvel
