/*
 * Declares the state behind a two-tab preset picker and the function that shows it. The tab index
 * decides which draft currentDraft() and draft() refer to, and through them what the chips, the
 * location and save() work on. All properties share the changed() signal, so one edit refreshes
 * every binding.
 */
#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/settings/domain/format_preset.h"

#include <QPointer>
#include "features/playlists/presentation/playlist_preset_values.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace korvel {

// The playlist sheet's preset picker: a video and an audio draft of one
// preset, each edited in its own tab; Save hands back the draft of the tab
// shown, anything else nothing.
class PlaylistPresetSelectorModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showPlaylistPresetSelector")
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY changed)
    Q_PROPERTY(QList<korvel::PlaylistPresetChip> formatChips READ formatChips NOTIFY changed)
    Q_PROPERTY(QList<korvel::PlaylistPresetChip> qualityChips READ qualityChips NOTIFY changed)
    Q_PROPERTY(QString keyPrefix READ keyPrefix NOTIFY changed)
    Q_PROPERTY(QString saveLocationLabel READ saveLocationLabel NOTIFY changed)
    Q_PROPERTY(QString saveLocationPath READ saveLocationPath NOTIFY changed)

public:
    using Translate = std::function<QString(const QString& key, const QVariantMap& arguments)>;
    using FolderPick = std::function<QCoro::Task<std::optional<QString>>(QString start)>;

    // `pickFolder` may be left empty, in which case asking for a folder does nothing. `tr` is
    // called without a check and must be callable.
    PlaylistPresetSelectorModel(const FormatPresetExtended& preset, QString defaultSaveFolder, Translate tr,
                                FolderPick pickFolder = {});

    const FormatPresetExtended& videoDraft() const { return m_videoDraft; }
    const FormatPresetExtended& audioDraft() const { return m_audioDraft; }
    // The reference stays with one draft, so fetch it again after the tab changes.
    const FormatPresetExtended& currentDraft() const { return m_tabIndex != 0 ? m_audioDraft : m_videoDraft; }
    // Empty until save() has run, which is how a cancelled dialog is told from a saved one.
    const std::optional<FormatPresetExtended>& result() const { return m_result; }

    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    QList<PlaylistPresetChip> formatChips() const;
    QList<PlaylistPresetChip> qualityChips() const;
    QString keyPrefix() const;
    QString saveLocationLabel() const;
    QString saveLocationPath() const;

    // Expects the value of a chip from formatChips() for the shown tab; others are ignored.
    Q_INVOKABLE void pickFormat(const QString& value);
    // The key's meaning depends on the tab: a decimal height for video, an audio quality key for
    // audio.
    Q_INVOKABLE void pickQuality(const QString& key);
    Q_INVOKABLE void pickFolder();
    Q_INVOKABLE void save();

    QCoro::Task<> pickFolderTask();

Q_SIGNALS:
    void changed();

private:
    // Private, so that drafts change only through methods that also emit changed().
    FormatPresetExtended& draft() { return m_tabIndex != 0 ? m_audioDraft : m_videoDraft; }

    FormatPresetExtended m_videoDraft;
    FormatPresetExtended m_audioDraft;
    // 0 is video and 1 is audio; the constructor and setTabIndex() store nothing else.
    int m_tabIndex = 0;
    // Shown while a draft has no location of its own, but not written into the draft, so a saved
    // preset can still come back without one.
    QString m_defaultSaveFolder;
    Translate m_tr;
    FolderPick m_pickFolder;
    std::optional<FormatPresetExtended> m_result;
};

// Shows the picker over the window of `view`; the saved preset, or none.
QCoro::Task<std::optional<FormatPresetExtended>> showPlaylistPresetSelector(QPointer<QObject> view,
                                                                            QString defaultSaveFolder,
                                                                            FormatPresetExtended preset,
                                                                            PlaylistPresetSelectorModel::FolderPick
                                                                                pickFolder = {});

} // namespace korvel
