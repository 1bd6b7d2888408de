/*
 * Edits a video and an audio draft of one preset and returns the one whose tab is shown on saving.
 * The chips and labels are computed from the drafts on each read, and the edits emit changed() so
 * that bindings read them again. Format and quality picks touch the shown tab's draft, while a
 * picked folder goes into both. save() stores the result before it finishes the dialog, because
 * the coroutine waiting on the dialog reads that result next.
 */
#include "features/playlists/presentation/playlist_preset_selector_model.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/playlists/domain/playlist_preset_choices.h"
#include "features/playlists/presentation/playlist_sheet_text.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;
namespace Choices = PlaylistPresetChoices;

namespace {

// Builds a key that differs per tab and choice: under the prefix "playlist_preset_video", a
// container "mp4" would give "playlist_preset_video_format_mp4". A choice with a target uses
// "platform_" and the target's name in place of the container.
QString presetChipKey(const QString& prefix, const Choices::FormatChoice& choice)
{
    return prefix + u"_format_"_s + (choice.target ? u"platform_"_s + toString(*choice.target) : choice.container);
}

} // namespace

// Both drafts are derived up front, so switching tabs loses no edits. The dialog opens on the
// audio tab when the preset is audio only.
PlaylistPresetSelectorModel::PlaylistPresetSelectorModel(const FormatPresetExtended& preset, QString defaultSaveFolder,
                                                         Translate tr, FolderPick pickFolder)
    : m_videoDraft(Choices::asVideoPreset(preset))
    , m_audioDraft(Choices::asAudioPreset(preset))
    , m_tabIndex(preset.audioOnly ? 1 : 0)
    , m_defaultSaveFolder(std::move(defaultSaveFolder))
    , m_tr(std::move(tr))
    , m_pickFolder(std::move(pickFolder))
{
}

void PlaylistPresetSelectorModel::setTabIndex(int index)
{
    // Any index other than 0 counts as the audio tab, so 5 is stored as 1 and the other methods
    // can rely on 0 or 1.
    const int tab = index != 0 ? 1 : 0;
    if (tab == m_tabIndex)
        return;
    m_tabIndex = tab;
    Q_EMIT changed();
}

QString PlaylistPresetSelectorModel::keyPrefix() const
{
    return m_tabIndex != 0 ? u"playlist_preset_audio"_s : u"playlist_preset_video"_s;
}

QList<PlaylistPresetChip> PlaylistPresetSelectorModel::formatChips() const
{
    const FormatPresetExtended& current = currentDraft();
    const QString selected = Choices::formatChoiceFor(current).value;
    const QList<Choices::FormatChoice> choices = m_tabIndex != 0 ? Choices::audioFormatChoices()
                                                                 : Choices::videoFormatChoices();
    QList<PlaylistPresetChip> chips;
    for (const Choices::FormatChoice& choice : choices)
        chips.append({choice.value, choice.label, choice.value == selected, presetChipKey(keyPrefix(), choice)});
    return chips;
}

QList<PlaylistPresetChip> PlaylistPresetSelectorModel::qualityChips() const
{
    QList<PlaylistPresetChip> chips;
    if (m_tabIndex == 0) {
        for (const int height : Choices::videoQualityChoices()) {
            // Height 0 gets the "best available" label, while 1080 would read "1080p". The chip's
            // value stays the bare number, which pickQuality() parses back.
            const QString label = height == 0 ? m_tr(u"home.preset.qualityBestAvailable"_s, {})
                                              : QString::number(height) + u'p';
            chips.append({QString::number(height), label, m_videoDraft.maxResolution == height,
                          keyPrefix() + u"_quality_"_s + QString::number(height)});
        }
        return chips;
    }
    const AudioQualityChoice current = m_audioDraft.audioQualityChoice();
    // pickQuality() builds its list from the same call, so each key offered here can be found
    // again there.
    for (const AudioQualityChoice& choice : AudioQualityChoice::optionsIncluding(current)) {
        const QString key = Choices::audioQualityKey(choice);
        chips.append({key, Choices::audioQualityLabel(choice, m_tr), choice == current,
                      keyPrefix() + u"_quality_"_s + key});
    }
    return chips;
}

QString PlaylistPresetSelectorModel::saveLocationPath() const
{
    // Falls back only when the draft has no location at all; one that is set but blank is returned
    // as it is, and the label then shows the picker title.
    return currentDraft().saveLocation.value_or(m_defaultSaveFolder);
}

QString PlaylistPresetSelectorModel::saveLocationLabel() const
{
    const QString path = saveLocationPath();
    return path.trimmed().isEmpty() ? m_tr(u"home.preset.saveLocationPickerTitle"_s, {}) : Choices::shortPath(path);
}

void PlaylistPresetSelectorModel::pickFormat(const QString& value)
{
    for (const Choices::FormatChoice& choice : Choices::formatChoices()) {
        // Matching the tab as well keeps an audio choice out of the video draft and the other way
        // round. An unknown value changes nothing and emits nothing.
        if (choice.value == value && choice.audio == (m_tabIndex != 0)) {
            draft() = choice.apply(draft());
            Q_EMIT changed();
            return;
        }
    }
}

void PlaylistPresetSelectorModel::pickQuality(const QString& key)
{
    if (m_tabIndex == 0) {
        bool ok = false;
        const int height = key.toInt(&ok);
        // toInt() returns 0 for text that is no number, and 0 is also a height with its own label,
        // so `ok` has to be checked separately.
        if (!ok || !Choices::videoQualityChoices().contains(height))
            return;
        m_videoDraft.maxResolution = height;
        m_videoDraft.audioOnly = false;
        Q_EMIT changed();
        return;
    }
    for (const AudioQualityChoice& choice : AudioQualityChoice::optionsIncluding(m_audioDraft.audioQualityChoice())) {
        if (Choices::audioQualityKey(choice) != key)
            continue;
        m_audioDraft = m_audioDraft.copyWithAudioQuality(choice);
        // Restores what marks this draft as audio, whatever the copy carried over, and clears the
        // height limit, which only the video tab offers.
        m_audioDraft.audioOnly = true;
        m_audioDraft.maxResolution = 0;
        Q_EMIT changed();
        return;
    }
}

void PlaylistPresetSelectorModel::pickFolder()
{
    detach(pickFolderTask(), this);
}

QCoro::Task<> PlaylistPresetSelectorModel::pickFolderTask()
{
    if (!m_pickFolder)
        co_return;
    // The dialog may be destroyed while the folder picker is open, so its lifetime is tracked from
    // before the wait.
    const Lifetime life(this);
    auto picking = m_pickFolder(saveLocationPath());
    const std::optional<QString> chosen = co_await std::move(picking);
    // `life` is tested first because isFinished() already reads the model. A cancelled or blank
    // pick leaves both drafts as they were.
    if (!life || isFinished() || !chosen || chosen->trimmed().isEmpty())
        co_return;
    m_videoDraft.saveLocation = chosen->trimmed();
    m_audioDraft.saveLocation = chosen->trimmed();
    Q_EMIT changed();
}

void PlaylistPresetSelectorModel::save()
{
    // A second save, or one after the dialog has closed, must not replace the result.
    if (isFinished())
        return;
    m_result = currentDraft();
    finish();
}

namespace {

// Takes the model by value so that the coroutine frame owns it while the dialog runs;
// runDialogFrom() only gets a raw pointer. The result is empty when the dialog ended without
// save().
QCoro::Task<std::optional<FormatPresetExtended>> runPlaylistPresetSelector(
    DialogModelPtr<PlaylistPresetSelectorModel> model, QPointer<QObject> view)
{
    const QUrl source(u"qrc:/qt/qml/Korvel/Playlists/PlaylistPresetSelectorDialog.qml"_s);
    co_await runDialogFrom(std::move(view), source, model.get());
    co_return model->result();
}

} // namespace

QCoro::Task<std::optional<FormatPresetExtended>> showPlaylistPresetSelector(QPointer<QObject> view,
                                                                            QString defaultSaveFolder,
                                                                            FormatPresetExtended preset,
                                                                            PlaylistPresetSelectorModel::FolderPick
                                                                                pickFolder)
{
    DialogModelPtr<PlaylistPresetSelectorModel> model(new PlaylistPresetSelectorModel(
        preset, std::move(defaultSaveFolder), &playlistSheetText, std::move(pickFolder)));
    return runPlaylistPresetSelector(std::move(model), std::move(view));
}

} // namespace korvel
