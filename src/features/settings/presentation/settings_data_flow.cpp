/*
 * Exports the settings to a file, imports them from one and resets them to their defaults. Each
 * public call puts a task into the shared queue, and the task runs the matching run method when
 * its turn comes. Those methods await one step after another, look after a wait whether the page
 * still lives before they touch it, and end in a succeeded, warned or failed signal. A cancelled
 * dialog ends without any signal.
 */
#include "features/settings/presentation/settings_data_flow.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/settings/domain/settings_backup_file.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/playlist_organization_suggestions.h"
#include "features/settings/presentation/settings_quality_fallback.h"
#include "features/settings/presentation/settings_task_queue.h"

#include <QFile>
#include <QPointer>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString currentConfigKey = u"current_config"_s;

// The whole file, or an error for a file over the bound or one that cannot be read.
QByteArray readBackup(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The backup cannot be opened");
    // Asking for one byte past the bound shows that a file is too large without loading the rest:
    // the bound is 4194304 bytes, so a file of that size passes, and a larger one yields 4194305
    // and is refused.
    const QByteArray bytes = file.read(SettingsDataFlow::maxBackupBytes + 1);
    if (bytes.size() > SettingsDataFlow::maxBackupBytes)
        throw std::runtime_error("The backup is too large");
    // read() hands back whatever it got before an error, so without this look a partly read file
    // would pass for a whole one.
    if (file.error() != QFile::NoError)
        throw std::runtime_error("The backup cannot be read");
    return bytes;
}
} // namespace

SettingsDataFlow::SettingsDataFlow(std::shared_ptr<SettingsNotifier> settings, SettingsDataPorts ports,
                                   std::shared_ptr<SettingsTaskQueue> queue, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_ports(std::move(ports))
    , m_queue(std::move(queue))
{
    if (!m_settings || !m_queue || !m_ports.preferences || !m_ports.backup || !m_ports.hardwareDecode || !m_ports.qualityFallback || !m_ports.playlistSuggestions ||
        !m_ports.saveFile || !m_ports.openFile || !m_ports.presetsChanged || !m_ports.clock)
        throw std::invalid_argument("SettingsDataFlow needs the settings, its queue and every port");
}

void SettingsDataFlow::exportSettings()
{
    // The task may get its turn after the page is gone; the weak pointer then makes it do nothing.
    QPointer<SettingsDataFlow> self(this);
    m_queue->enqueue([self]() -> QCoro::Task<> {
        if (self)
            co_await self->runExport();
    });
}

void SettingsDataFlow::importSettings()
{
    QPointer<SettingsDataFlow> self(this);
    m_queue->enqueue([self]() -> QCoro::Task<> {
        if (self)
            co_await self->runImport();
    });
}

void SettingsDataFlow::resetToDefaults()
{
    QPointer<SettingsDataFlow> self(this);
    m_queue->enqueue([self]() -> QCoro::Task<> {
        if (self)
            co_await self->runReset();
    });
}

QCoro::Task<> SettingsDataFlow::runExport()
{
    const Lifetime life(this);
    // Copies in the coroutine frame keep the ports usable after the page is destroyed.
    const SettingsDataPorts ports = m_ports;
    try {
        // The content is built before the dialog opens, so a change made while the dialog is open
        // is not in the file.
        const QByteArray file = ports.backup->exportFile(toLocalDateTime(ports.clock->now()));
        auto choosing =
            ports.saveFile(AppLocalizations::tr(u"settingsBackup.export"_s), ports.backup->suggestedFileName());
        const std::optional<QString> path = co_await std::move(choosing);
        if (!path || !life)
            co_return;
        // The lambda holds its own copies of the path and the bytes, and success is told only
        // after the write has returned without a throw.
        auto writing = runOnWorker([target = *path, file] { writeFileDurably(target, file); });
        co_await std::move(writing);
        if (life)
            Q_EMIT succeeded(AppLocalizations::tr(u"settingsBackup.exportSuccess"_s));
    } catch (const std::exception& error) {
        appLogger().error(u"[Settings] Export failed"_s, error);
        if (life)
            Q_EMIT failed(AppLocalizations::tr(u"settingsBackup.exportError"_s));
    }
}

QCoro::Task<> SettingsDataFlow::runImport()
{
    const Lifetime life(this);
    const SettingsDataPorts ports = m_ports;
    const std::shared_ptr<SettingsNotifier> settings = m_settings;
    try {
        auto choosing = ports.openFile(AppLocalizations::tr(u"settingsBackup.import"_s));
        const std::optional<QString> path = co_await std::move(choosing);
        if (!path || !life)
            co_return;
        auto reading = runOnWorker([source = *path] { return readBackup(source); });
        const QByteArray bytes = co_await std::move(reading);
        if (!life)
            co_return;
        const std::optional<Json> backup = ports.backup->readFile(bytes);
        // Nothing has been restored yet, so a file that does not hold a JSON object leaves the
        // settings as they were.
        if (!backup || !backup->is_object()) {
            Q_EMIT failed(AppLocalizations::tr(u"settingsBackup.importError"_s));
            co_return;
        }
        // One of the two keys is enough: a backup with only active_preset_id also leads to the
        // preset step below.
        const bool carriesPresets = backup->contains("format_presets") || backup->contains("active_preset_id");
        auto restoring = ports.backup->restore(*backup, ports.allowedRoots);
        const SettingsRestoreResult restored = co_await std::move(restoring);
        // The reload comes before the next look at the page, so the held settings are read again
        // after a restore even when the page was closed meanwhile.
        auto reloading = settings->reloadFromDisk();
        co_await std::move(reloading);
        if (!life)
            co_return;
        if (carriesPresets) {
            // The key is removed before presetsChanged(), so whoever reads the presets again does
            // not meet the entry from before the import.
            auto forgetting = ports.preferences->remove(currentConfigKey);
            co_await std::move(forgetting);
            if (!life)
                co_return;
            ports.presetsChanged();
        }
        // A skipped download folder does not make the import a failure: one warning joins the
        // success text and the reason.
        if (restored.downloadPathSkipped)
            Q_EMIT warned(AppLocalizations::tr(u"settingsBackup.importSuccess"_s) + u' ' +
                                                   AppLocalizations::tr(u"home.advancedDefaults.saveLocationMissing"_s));
        else
            Q_EMIT succeeded(AppLocalizations::tr(u"settingsBackup.importSuccess"_s));
    } catch (const std::exception&) {
        if (life)
            Q_EMIT failed(AppLocalizations::tr(u"settingsBackup.importError"_s));
    }
}

// The resets run strictly in turn. A throw from one skips those after it, leaves those before it
// done, and is told as a single failure.
QCoro::Task<> SettingsDataFlow::runReset()
{
    const Lifetime life(this);
    const SettingsDataPorts ports = m_ports;
    const std::shared_ptr<SettingsNotifier> settings = m_settings;
    try {
        auto resetting = settings->resetToDefaults();
        co_await std::move(resetting);
        if (!life)
            co_return;
        auto decoding = ports.hardwareDecode->reset();
        co_await std::move(decoding);
        if (!life)
            co_return;
        auto fallback = ports.qualityFallback->reset();
        co_await std::move(fallback);
        if (!life)
            co_return;
        // This reset throws when the store refuses to remove its key, so a refusal ends in the
        // handler below and not in the success text.
        auto suggestions = ports.playlistSuggestions->reset();
        co_await std::move(suggestions);
        if (life)
            Q_EMIT succeeded(AppLocalizations::tr(u"settings.resetSuccess"_s));
    } catch (const std::exception& error) {
        appLogger().error(u"Failed to reset settings to defaults"_s, error);
        if (life)
            Q_EMIT failed(AppLocalizations::tr(u"errors.unexpectedError"_s));
    }
}

} // namespace korvel
