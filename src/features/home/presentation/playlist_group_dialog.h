#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/clock.h"
#include "features/command_bar/presentation/dialog_host.h"
#include "features/downloads/domain/state/playlist_library.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class DownloadListController;
class DownloadListItemModel;
class HomePlaylistLibrary;
class RightPanelNotifier;
struct RightPanelState;

// A group of the history opened from its row: its title, count and play
// button above its members. It follows the live library, closes itself when
// the group leaves it, and steps aside when a click on one of its rows has
// just opened that download in the right panel.
class PlaylistGroupDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showPlaylistGroupDialog")
    Q_PROPERTY(QString groupKey READ groupKey CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString platform READ platform NOTIFY changed)
    Q_PROPERTY(bool playable READ playable NOTIFY changed)
    Q_PROPERTY(korvel::DownloadListController* list READ list CONSTANT)

public:
    using View = QPointer<QObject>;
    // Every part is required. The library plays the group; it may go
    // before the dialog, which then keeps what it showed last.
    struct Deps {
        QPointer<HomePlaylistLibrary> library;
        // The members' own list, apart from the manager's.
        std::shared_ptr<DownloadListController> list;
        std::shared_ptr<DownloadListItemModel> model;
        std::shared_ptr<RightPanelNotifier> rightPanel;
        std::shared_ptr<Clock> clock;
    };

    PlaylistGroupDialogModel(PlaylistLibraryItem item, Deps deps);
    ~PlaylistGroupDialogModel() override;

    QString groupKey() const { return m_passed.key(); }
    QString title() const { return m_shown.title; }
    int count() const { return int(m_shown.downloads.size()); }
    QString platform() const;
    bool playable() const;
    DownloadListController* list() const { return m_deps.list.get(); }
    const QList<DownloadEntity>& members() const { return m_members; }

    Q_INVOKABLE void play(QObject* view);
    // A pointer released inside the dialog; keys are seen application-wide.
    Q_INVOKABLE void noteActivation();

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void onPanelChanged(const std::shared_ptr<const RightPanelState>& next);
    void closeAfterFrame();

    PlaylistLibraryItem m_passed;
    Deps m_deps;
    PlaylistLibraryItem m_shown;
    QList<DownloadEntity> m_members;
    std::optional<Instant> m_lastActivation;
    bool m_contained = false;
    bool m_gone = false;
};

// Shows the group over the window of `view` until it closes.
QCoro::Task<> showPlaylistGroupDialog(QPointer<QObject> view, PlaylistLibraryItem item,
                                      PlaylistGroupDialogModel::Deps deps, QString viewMode);

} // namespace korvel
