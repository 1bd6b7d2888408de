/*
 * Runs the TikTok options dialog from opening to result: edits go to a state object, and the view
 * is rebuilt from that state and the ports when read. Slow work, such as loading the post or
 * destination, picking a folder and applying, runs in detached coroutines that touch the model
 * again only after checking that it still exists and is open. begin starts the loads, confirm
 * starts apply, and a successful apply sets the result before finishing, which show then returns
 * to its caller. State changes are announced through changed.
 */
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_model.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QPointer>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Ties a selector to its icon name and text key. The literals are static, so the raw pointers stay
// valid for the program's life.
struct OfferedRow {
    TikTokMediaSelector selector;
    const char16_t* icon;
    const char16_t* label;
};

// The order here is the order of the preview's rows, whatever order the catalog lists its outputs
// in.
const OfferedRow kOfferedRows[] = {
    {TikTokMediaSelector::hdVideoNoWatermark, u"play_arrow", u"tiktokDownload.hdNoWatermark"},
    {TikTokMediaSelector::sdVideoNoWatermark, u"play_arrow", u"tiktokDownload.sdNoWatermark"},
    {TikTokMediaSelector::videoWithWatermark, u"play_arrow", u"tiktokDownload.videoWithWatermark"},
    {TikTokMediaSelector::originalAudio, u"music_note", u"tiktokDownload.originalAudio"},
    {TikTokMediaSelector::photo, u"photo_library", u"tiktokDownload.photos"},
};

QString postState(TikTokProfileDialogState::Post post)
{
    switch (post) {
    case TikTokProfileDialogState::Post::loading:
        return u"loading"_s;
    case TikTokProfileDialogState::Post::failed:
        return u"failed"_s;
    case TikTokProfileDialogState::Post::none:
        return u"none"_s;
    case TikTokProfileDialogState::Post::resolved:
        // Leaves the switch for the return below, so the function also returns a value for a
        // number outside the enum.
        break;
    }
    return u"resolved"_s;
}

} // namespace

TikTokProfileDialogModel::TikTokProfileDialogModel(TikTokDownloadOptions initial, TikTokProfileDialogState::Form form,
                                                   std::optional<QString> url, TikTokProfileDialogPorts ports,
                                                   QObject* parent)
    : DialogModel(parent)
    , m_state(std::move(initial), form)
    , m_url(std::move(url))
    , m_ports(std::move(ports))
{
    // The methods below dereference these five ports without testing them for null, so they are
    // checked here, before the dialog can run.
    requiredPort(m_ports.preview, "TikTokProfileDialogModel", "post preview");
    requiredPort(m_ports.folders, "TikTokProfileDialogModel", "folder chooser");
    requiredPort(m_ports.profile, "TikTokProfileDialogModel", "profile store");
    requiredPort(m_ports.library, "TikTokProfileDialogModel", "library destination");
    requiredPort(m_ports.messages, "TikTokProfileDialogModel", "text lookup");
}

QCoro::Task<std::optional<TikTokDownloadOptions>>
TikTokProfileDialogModel::show(QPointer<QObject> context, TikTokDownloadOptions initial,
                               TikTokProfileDialogState::Form form, std::optional<QString> url,
                               TikTokProfileDialogPorts ports)
{
    // Held in the coroutine frame, so the model outlives the dialog and its result can still be
    // read after the await.
    DialogModelPtr<TikTokProfileDialogModel> model(
        new TikTokProfileDialogModel(std::move(initial), form, std::move(url), std::move(ports)));
    auto showing = runDialogFrom(std::move(context),
                                 QUrl(u"qrc:/qt/qml/Korvel/TikTokProfile/TikTokProfileDialog.qml"_s), model.get());
    co_await std::move(showing);
    co_return model->result();
}

QString TikTokProfileDialogModel::text(const QString& key) const
{
    return m_ports.messages->text(key);
}

void TikTokProfileDialogModel::begin()
{
    // A second call does nothing, so the loads start at most once per model.
    if (m_begun || !open())
        return;
    m_begun = true;
    if (m_state.form().usesLibraryFolders)
        detach(loadDestination(), this);
    // A missing address and one of only blanks both end up empty here, and then no post is loaded
    // and the post state is left alone.
    const QString url = m_url.value_or(QString()).trimmed();
    if (!url.isEmpty()) {
        // Set before the coroutine starts, so a load that completes at once cannot have its
        // outcome overwritten by the loading state.
        m_state.startLoadingPost();
        Q_EMIT changed();
        detach(loadPost(url), this);
    }
}

// The address is taken by value because the coroutine may still need it after begin has returned
// and its local string is gone.
QCoro::Task<> TikTokProfileDialogModel::loadPost(QString url)
{
    const Lifetime life(this);
    std::optional<TikTokPostCatalog> catalog;
    try {
        auto loading = m_ports.preview->load(std::move(url));
        // Any exception is swallowed and leaves the catalog empty, which is what marks the post as
        // failed below.
        catalog = co_await std::move(loading);
    } catch (...) {
    }
    // The lifetime is tested first: if the model was destroyed during the await, calling open()
    // would already touch a dead object.
    if (!life || !open())
        co_return;
    if (catalog)
        m_state.postLoaded(std::move(*catalog));
    else
        m_state.postFailed();
    Q_EMIT changed();
}

QCoro::Task<> TikTokProfileDialogModel::loadDestination()
{
    const Lifetime life(this);
    // The outer optional tells whether the load succeeded, the inner one whether a destination
    // exists. A load that throws leaves the outer empty and shows an error; a load returning
    // nullopt fills the outer and passes the empty inner value to the state.
    std::optional<std::optional<QString>> destination;
    try {
        auto loading = m_ports.library->current();
        destination = co_await std::move(loading);
    } catch (...) {
    }
    if (!life || !open())
        co_return;
    if (!destination) {
        m_ports.messages->showError(u"home.advancedDefaults.saveLocationMissing"_s);
        co_return;
    }
    m_state.destinationLoaded(std::move(*destination));
    Q_EMIT changed();
}

void TikTokProfileDialogModel::setOutput(const QString& key, bool on)
{
    // The box shows the draft again when the change was refused.
    m_state.setOutput(key, on);
    Q_EMIT changed();
}

void TikTokProfileDialogModel::setCreateLibraryFolder(bool on)
{
    m_state.setCreateLibraryFolder(on);
    Q_EMIT changed();
}

void TikTokProfileDialogModel::chooseFolder()
{
    // Ignored when the state refuses presses or the dialog has closed.
    if (!m_state.canPress() || !open())
        return;
    detach(pickFolder(), this);
}

QCoro::Task<> TikTokProfileDialogModel::pickFolder()
{
    const Lifetime life(this);
    // The picker starts at the save location now in effect, with the download folder handed in for
    // the state to work it out.
    const QString start = m_state.effectiveSaveLocation(m_ports.folders->downloadFolder());
    std::optional<QString> picked;
    bool failed = false;
    try {
        auto picking = m_ports.folders->pickFolder(start);
        picked = co_await std::move(picking);
    } catch (...) {
        failed = true;
    }
    if (!life || !open())
        co_return;
    if (failed)
        m_ports.messages->showError(u"home.advancedDefaults.saveLocationMissing"_s);
    // An empty pick, which is also what a failure leaves, changes nothing; a folder the state
    // refuses sends no signal either.
    if (picked && m_state.chooseFolder(*picked))
        Q_EMIT changed();
}

void TikTokProfileDialogModel::confirm()
{
    // open() comes first, so a closed dialog never enters the applying state. beginApplying must
    // succeed before apply is started, and a failed apply leaves that state through endApplying.
    if (!open() || !m_state.beginApplying())
        return;
    Q_EMIT changed();
    detach(apply(), this);
}

QCoro::Task<> TikTokProfileDialogModel::apply()
{
    const Lifetime life(this);
    // A copy, so what is stored and what is returned are the same options even if the draft
    // changes during the awaits.
    const TikTokDownloadOptions edited = m_state.draft();
    // A library-folder brand commits a folder chosen here as its download destination first.
    const bool commit = m_state.form().usesLibraryFolders && m_state.saveLocationChosen();
    const QString location = m_state.effectiveSaveLocation(m_ports.folders->downloadFolder());
    const bool store = m_state.form().persistAsProfile;
    // Own references to both ports, because the model and its m_ports may be destroyed while the
    // commit or store is suspended. The life check comes only after both steps, so the store still
    // follows a finished commit in that case.
    const std::shared_ptr<TikTokLibraryDestination> library = m_ports.library;
    const std::shared_ptr<TikTokProfileStore> profile = m_ports.profile;
    bool failed = false;
    try {
        // Commit precedes store, and an exception from it skips the store, so the profile is not
        // written when the folder could not be committed.
        if (commit) {
            auto committing = library->commit(location);
            co_await std::move(committing);
        }
        if (store) {
            auto storing = profile->apply(edited);
            co_await std::move(storing);
        }
    } catch (...) {
        failed = true;
    }
    if (!life || !open())
        co_return;
    if (!failed) {
        // Must be set before finish, since show reads the result once the dialog is done.
        m_result = edited;
        finish();
        co_return;
    }
    m_ports.messages->showError(u"home.advancedDefaults.saveLocationMissing"_s);
    // Lets the user try again: the dialog stays open with its draft after a failure.
    m_state.endApplying();
    Q_EMIT changed();
}

void TikTokProfileDialogModel::cancel()
{
    // While applying, the dialog cannot be dismissed here, so the outcome of a running commit or
    // store still reaches it.
    if (m_state.applying())
        return;
    dismiss();
}

QList<TikTokProfileOffered> TikTokProfileDialogModel::offeredRows() const
{
    QList<TikTokProfileOffered> rows;
    const QList<TikTokMediaSelector> offered = m_state.offeredOutputs();
    // Walks the fixed table rather than the offered list, so a selector listed twice gives one
    // row. For example, photo followed by originalAudio yields the audio row, then the photos row.
    for (const OfferedRow& row : kOfferedRows) {
        if (offered.contains(row.selector)) {
            rows.append(
                TikTokProfileOffered{.icon = QString::fromUtf16(row.icon), .label = text(QString::fromUtf16(row.label))});
        }
    }
    return rows;
}

TikTokProfileView TikTokProfileDialogModel::view() const
{
    const bool profile = m_state.form().persistAsProfile;
    const TikTokDownloadOptions& draft = m_state.draft();
    const QString downloadFolder = m_ports.folders->downloadFolder();
    // No label from the state means the location is not known yet, and the loading text stands in
    // for it.
    const QString location = m_state.saveLocationLabel(downloadFolder).value_or(text(u"common.loading"_s));
    QList<TikTokProfileOutput> outputs;
    for (const TikTokProfileOutputBox& box : TikTokProfileDialogState::outputBoxes()) {
        outputs.append(TikTokProfileOutput{.key = box.key,
                                           .title = text(box.titleKey),
                                           .subtitle = text(box.subtitleKey),
                                           .checked = draft.*(box.option)});
    }
    const bool toCollection = m_state.savesToCollection();
    const int files = m_state.selectedFileCount();
    return {
        .title = text(profile ? u"tiktokDownload.advancedTitle"_s : u"tiktokDownload.postTitle"_s),
        .outputs = outputs,
        .createLibraryFolder = draft.createLibraryFolder,
        .saveLocationLabel = location,
        .post = postState(m_state.post()),
        .filesText = m_ports.messages->plural(u"tiktokDownload.filesFromSelectionCount"_s, files),
        .offered = offeredRows(),
        .summaryHeading = text(profile ? u"tiktokDownload.defaultsAfterApply"_s : u"tiktokDownload.currentSelection"_s),
        .chosenCount = m_state.chosenOutputCount(),
        .saveTo = toCollection ? m_ports.library->collectionLabel() : location,
        .libraryFolderValue = text(draft.createLibraryFolder ? u"tiktokDownload.on"_s : u"tiktokDownload.off"_s),
        .primaryText = text(profile ? u"tiktokDownload.apply"_s : u"tiktokDownload.download"_s),
        .applying = m_state.applying(),
        .canPress = m_state.canPress(),
    };
}

} // namespace korvel
