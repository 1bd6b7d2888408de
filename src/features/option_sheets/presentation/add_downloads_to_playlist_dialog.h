#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/download_runtime/domain/runtime/user_playlist_additions.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/option_sheets/presentation/playlist_dialog_values.h"

#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// Picking downloads for one user playlist: the downloads not in it yet,
// narrowed by a search, each picked or not. It ends with how many were
// added, or with nothing when cancelled; a failed add is shown and the
// dialog stays open.
class AddDownloadsToPlaylistDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through AddDownloadsToPlaylistDialog::show")
    Q_PROPERTY(QString playlistTitle READ playlistTitle CONSTANT)
    Q_PROPERTY(bool hasCandidates READ hasCandidates CONSTANT)
    // A PlaylistDownloadPick each for the downloads the search leaves, in order.
    Q_PROPERTY(QList<korvel::PlaylistDownloadPick> rows READ rows NOTIFY changed)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    AddDownloadsToPlaylistDialogModel(std::shared_ptr<UserPlaylistAdditions> repository, QString playlistId,
                                      QString playlistTitle, QList<DownloadEntity> candidates);

    QString playlistTitle() const { return m_playlistTitle; }
    bool hasCandidates() const { return !m_candidates.isEmpty(); }
    QList<PlaylistDownloadPick> rows() const;
    int pickedCount() const { return int(m_picked.size()); }
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    const std::optional<qint64>& added() const { return m_added; }

    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void toggle(qint64 id);
    Q_INVOKABLE void confirm();
    QCoro::Task<> add();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<UserPlaylistAdditions> m_repository;
    QString m_playlistId;
    QString m_playlistTitle;
    QList<DownloadEntity> m_candidates;
    QString m_search;
    // Picks keep the order of the list, whatever order they were made in.
    QSet<qint64> m_picked;
    bool m_busy = false;
    QString m_errorText;
    std::optional<qint64> m_added;
};

class AddDownloadsToPlaylistDialog final {
public:
    // `downloads` are every download; the playlist's own members are left out.
    static QCoro::Task<std::optional<qint64>> show(QPointer<QObject> context,
                                                   std::shared_ptr<UserPlaylistAdditions> repository,
                                                   QString playlistId, QString playlistTitle,
                                                   DownloadRecords downloads, QSet<qint64> members);
};

} // namespace korvel
