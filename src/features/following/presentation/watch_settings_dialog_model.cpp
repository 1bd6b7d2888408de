/*
 * Keeps a draft of the watch settings and a derived copy of what the dialog shows. A setter writes
 * the draft and calls derive(), which rebuilds m_derived and emits changed(); a write without it
 * would leave the two out of step.
 */
#include "features/following/presentation/watch_settings_dialog_model.h"

using namespace Qt::StringLiterals;

namespace korvel {

WatchSettingsDialogModel::WatchSettingsDialogModel(WatchSettingsDraft draft, bool libraryDestinations, Now now,
                                                   QObject* parent)
    : QObject(parent)
    , m_draft(std::move(draft))
    , m_library(libraryDestinations)
    , m_now(std::move(now))
{
    derive();
}

void WatchSettingsDialogModel::derive()
{
    // The clock is asked on each change, so validation uses the present time and not that of
    // opening.
    m_derived = deriveWatchSettings(m_draft, m_now());
    Q_EMIT changed();
}

QString WatchSettingsDialogModel::channelLine() const
{
    const QString handle = m_draft.source.channelHandle.value_or(QString()).trimmed();
    return handle.isEmpty() ? m_draft.source.channelName : m_draft.source.channelName + u"  "_s + handle;
}

void WatchSettingsDialogModel::setMode(int mode)
{
    if (mode != 0 && mode != 1)
        return;
    m_draft.mode = SubscriptionWatchMode(mode);
    derive();
}

void WatchSettingsDialogModel::setAudioOnly(bool audio)
{
    setWatchPresetAudioOnly(m_draft, audio);
    derive();
}

void WatchSettingsDialogModel::setContainer(const QString& container)
{
    // The list depends on the current type: mkv is taken for video and ignored for audio.
    if (!m_derived.containers.contains(container))
        return;
    m_draft.preset.containerFormat = container;
    derive();
}

QVariantList WatchSettingsDialogModel::qualities() const
{
    QVariantList list;
    for (const int quality : m_derived.qualities)
        list.append(quality);
    return list;
}

void WatchSettingsDialogModel::setQuality(int quality)
{
    if (!m_derived.qualities.contains(quality))
        return;
    setWatchPresetQuality(m_draft, quality);
    derive();
}

QVariantList WatchSettingsDialogModel::lookbacks() const
{
    QVariantList list;
    for (const int hours : m_derived.lookbacks)
        list.append(hours);
    return list;
}

void WatchSettingsDialogModel::setLookbackHours(int hours)
{
    // Any number is taken; derive() adds an unlisted one to the choices.
    m_draft.lookbackHours = hours;
    derive();
}

QString WatchSettingsDialogModel::errorKey() const
{
    return m_derived.validationCode ? autoConfigErrorKey(*m_derived.validationCode) : QString();
}

std::optional<SubscriptionAutoDownloadConfig> WatchSettingsDialogModel::choiceConfiguration() const
{
    // The candidate is filled in both modes, so the mode has to be tested here.
    if (m_draft.mode != SubscriptionWatchMode::notifyAndAutoDownload)
        return std::nullopt;
    return m_derived.candidate;
}

void WatchSettingsDialogModel::save()
{
    // Notify only sets no validation code, so that mode can be saved whatever the preset holds.
    if (!m_derived.validationCode)
        Q_EMIT saved();
}

} // namespace korvel
