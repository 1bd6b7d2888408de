/*
 * Backs the dialog that shows one playlist group and its members. follow() runs at construction
 * and on each library change: it finds the group again by key, refreshes the member list and
 * schedules the close once the group has left. A second path closes the dialog when the right
 * panel opens one of the members soon after a noted key or pointer, which noteActivation()
 * timestamps. Both paths close through closeAfterFrame(), and showPlaylistGroupDialog() keeps the
 * model alive until the dialog has gone.
 */
#include "features/home/presentation/playlist_group_dialog.h"

#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/home/domain/playlist_library_rules.h"
#include "features/home/presentation/home_playlist_library.h"
#include "features/shell/presentation/right_panel_notifier.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace korvel {

namespace {

// A click that opens a member's detail counts only this soon after the
// user's own key or pointer; a panel change of its own leaves the dialog.
constexpr auto kGroupDialogActivationWindow = std::chrono::seconds(1);

// Runs in the constructor's initializer list, so the parts are checked before the body connects to
// them. The library is tested by hand since it is held by a QPointer, not a shared_ptr like the
// others.
PlaylistGroupDialogModel::Deps checkedGroupDialogDeps(PlaylistGroupDialogModel::Deps deps)
{
    if (!deps.library)
        throw std::invalid_argument("PlaylistGroupDialogModel: the playlist library is required");
    requiredPort(deps.list, "PlaylistGroupDialogModel", "member list");
    requiredPort(deps.model, "PlaylistGroupDialogModel", "member model");
    requiredPort(deps.rightPanel, "PlaylistGroupDialogModel", "right panel");
    requiredPort(deps.clock, "PlaylistGroupDialogModel", "clock");
    return deps;
}

} // namespace

PlaylistGroupDialogModel::PlaylistGroupDialogModel(PlaylistLibraryItem item, Deps deps)
    : m_passed(std::move(item))
    , m_deps(checkedGroupDialogDeps(std::move(deps)))
{
    connect(m_deps.library.data(), &HomePlaylistLibrary::itemsChanged, this, &PlaylistGroupDialogModel::follow);
    connect(m_deps.rightPanel.get(), &RightPanelNotifier::changed, this,
            [this](const std::shared_ptr<const RightPanelState>&, const std::shared_ptr<const RightPanelState>& next) {
                onPanelChanged(next);
            });
    // The filter sits on the application, so it sees keys whichever object has the focus; it is
    // taken off as soon as the dialog finishes, even if the model lives on a little longer.
    QCoreApplication::instance()->installEventFilter(this);
    connect(this, &DialogModel::finished, this,
            [this] { QCoreApplication::instance()->removeEventFilter(this); });
    // The first pass fills the list at once instead of waiting for the library to change.
    follow();
}

PlaylistGroupDialogModel::~PlaylistGroupDialogModel() = default;

void PlaylistGroupDialogModel::follow()
{
    // The key comes from the item passed in, so the group is still found after its title or
    // downloads have changed.
    const QString key = m_passed.key();
    std::optional<PlaylistLibraryItem> live;
    if (m_deps.library)
        for (const PlaylistLibraryItem& candidate : m_deps.library->all())
            if (candidate.key() == key) {
                live = candidate;
                break;
            }
    // Only a group that was seen in the library before can leave it. One that was never there, say
    // on the first pass, keeps showing the item passed in. m_gone makes sure the close is
    // scheduled once.
    if (m_contained && !live && !m_gone) {
        m_gone = true;
        closeAfterFrame();
    }
    m_contained = live.has_value();
    m_shown = live.value_or(m_passed);
    // Three cases: the live members when the group is found, none once it has left, and otherwise
    // the members it was opened with.
    QList<DownloadEntity> members = live ? live->downloads : m_gone ? QList<DownloadEntity>{} : m_passed.downloads;
    // The list is rebuilt only when the members differ, so a change to another group, or to this
    // one's title alone, leaves it untouched.
    if (members != m_members) {
        m_members = std::move(members);
        DownloadListAssemblyInput input;
        input.downloads = m_members;
        QList<DownloadListItem> items;
        for (const DownloadEntity& member : m_members)
            items << SingleItem{member};
        input.items = items;
        m_deps.model->setInput(input, {}, {});
    }
    Q_EMIT changed();
}

QString PlaylistGroupDialogModel::platform() const
{
    // The first member speaks for the whole group; an empty group, or a first member without a
    // platform, counts as "generic".
    return m_shown.downloads.isEmpty() || m_shown.downloads.first().platform.isEmpty()
               ? QStringLiteral("generic")
               : m_shown.downloads.first().platform;
}

bool PlaylistGroupDialogModel::playable() const
{
    return std::any_of(m_members.cbegin(), m_members.cend(), isPlayableMember);
}

void PlaylistGroupDialogModel::play(QObject* view)
{
    // One playable member is enough. The library is tested again because it may have gone since
    // the dialog opened.
    if (m_deps.library && playable())
        m_deps.library->playItem(m_shown, view);
}

void PlaylistGroupDialogModel::noteActivation()
{
    m_lastActivation = m_deps.clock->now();
}

bool PlaylistGroupDialogModel::eventFilter(QObject* watched, QEvent* event)
{
    // The key is only timed, never consumed: the base class lets it go on to its receiver.
    if (event->type() == QEvent::KeyPress)
        noteActivation();
    return QObject::eventFilter(watched, event);
}

void PlaylistGroupDialogModel::onPanelChanged(const std::shared_ptr<const RightPanelState>& next)
{
    // Without a noted activation the panel change cannot be the user's doing here, so the dialog
    // stays.
    if (!next || next->mode != RightPanelMode::detail || !next->download || !m_lastActivation)
        return;
    const qint64 id = next->download->id;
    const bool member = std::any_of(m_members.cbegin(), m_members.cend(),
                                    [id](const DownloadEntity& download) { return download.id == id; });
    // A member opened 400 ms after the activation closes the dialog; at exactly one second it no
    // longer does, as the comparison is strict.
    if (member && m_deps.clock->now() - *m_lastActivation < kGroupDialogActivationWindow)
        closeAfterFrame();
}

void PlaylistGroupDialogModel::closeAfterFrame()
{
    // The zero timer lets the current signal handlers finish before the dialog goes. By then it
    // may already be closed, by the user or by an earlier call, hence the test; with `this` as
    // context, the call is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!isFinished())
            dismiss();
    });
}

namespace {

// Holds the model until its dialog has gone.
QCoro::Task<> runPlaylistGroupDialogModel(DialogModelPtr<PlaylistGroupDialogModel> model, QPointer<QObject> view,
                                          QVariantMap properties)
{
    const QUrl source(QStringLiteral("qrc:/qt/qml/Korvel/Home/PlaylistGroupDialog.qml"));
    auto showing = runDialogFrom(std::move(view), source, model.get(), std::move(properties));
    co_await std::move(showing);
}

} // namespace

QCoro::Task<> showPlaylistGroupDialog(QPointer<QObject> view, PlaylistLibraryItem item,
                                      PlaylistGroupDialogModel::Deps deps, QString viewMode)
{
    // This function is not a coroutine itself, so the model is built during the call and a missing
    // library throws straight to the caller, not from the awaited task.
    DialogModelPtr<PlaylistGroupDialogModel> model(new PlaylistGroupDialogModel(std::move(item), std::move(deps)));
    QVariantMap properties{{QStringLiteral("viewMode"), viewMode}};
    return runPlaylistGroupDialogModel(std::move(model), std::move(view), std::move(properties));
}

} // namespace korvel
