#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class HardwareDecodeNotifier;
class PreferenceStore;
class SettingsBackupFile;
class SettingsNotifier;
class PlaylistOrganizationSuggestions;
class SettingsQualityFallback;
class SettingsTaskQueue;

// What the data block needs besides the settings: the store and its backup
// file, the other features' values a reset restores, the file dialogs, and
// who reads the presets again after an import that carried them.
struct SettingsDataPorts {
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<SettingsBackupFile> backup;
    std::shared_ptr<HardwareDecodeNotifier> hardwareDecode;
    std::shared_ptr<SettingsQualityFallback> qualityFallback;
    std::shared_ptr<PlaylistOrganizationSuggestions> playlistSuggestions;
    // The save dialog for one JSON file (title, proposed name); none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString title, QString name)> saveFile;
    // The open dialog for one JSON file; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString title)> openFile;
    std::function<void()> presetsChanged;
    std::shared_ptr<const Clock> clock;
    // Where an imported download folder may lie (the home folder when empty).
    QStringList allowedRoots;
};

// Export, import and reset of the data block. The three go through one
// queue, each to its end before the next starts; an operation whose page
// went away meanwhile still finishes its writes but tells nobody.
class SettingsDataFlow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each advanced page by SettingsScreenServices")
public:
    // The largest backup file an import reads.
    static constexpr qint64 maxBackupBytes = 4 * 1024 * 1024;

    SettingsDataFlow(std::shared_ptr<SettingsNotifier> settings, SettingsDataPorts ports,
                     std::shared_ptr<SettingsTaskQueue> queue, QObject* parent = nullptr);

    Q_INVOKABLE void exportSettings();
    Q_INVOKABLE void importSettings();
    // Runs once the person has confirmed the reset.
    Q_INVOKABLE void resetToDefaults();

    QCoro::Task<> runExport();
    QCoro::Task<> runImport();
    QCoro::Task<> runReset();

Q_SIGNALS:
    // What the person hears of an operation's end, as a toast of its kind.
    void succeeded(const QString& text);
    void warned(const QString& text);
    void failed(const QString& text);

private:
    std::shared_ptr<SettingsNotifier> m_settings;
    SettingsDataPorts m_ports;
    std::shared_ptr<SettingsTaskQueue> m_queue;
};

} // namespace korvel
