#pragma once

#include "features/settings/presentation/settings_folder_ports.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class SettingsNotifier;

// The folder rows of the files page: what they show and the choice of a new
// download or studio folder. Lives as long as the page; a choice whose page
// went away meanwhile ends without a word (a write already started still
// completes). Every outcome a person should hear of comes as `notice`.
class SettingsFilesFlow final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each files page by SettingsScreenServices")
    Q_PROPERTY(QString studioFolder READ studioFolder NOTIFY studioFolderChanged)
public:
    SettingsFilesFlow(std::shared_ptr<SettingsNotifier> settings, StudioFolderPort studio, SettingsFolderPorts ports,
                      QObject* parent = nullptr);
    ~SettingsFilesFlow() override;

    QString studioFolder() const;

    // A path as a row shows it: in a right-to-left layout isolated so that
    // it keeps its left-to-right order.
    Q_INVOKABLE QString pathText(const QString& path, bool rightToLeft) const;
    // Where a YouTube video from the download folder goes while downloads
    // are sorted into subfolders, as a row shows it.
    Q_INVOKABLE QString subfolderExample(const QString& downloadFolder, bool rightToLeft) const;

    Q_INVOKABLE void pickDownloadFolder();
    Q_INVOKABLE void pickStudioFolder();
    QCoro::Task<> chooseDownloadFolder();
    QCoro::Task<> chooseStudioFolder();

Q_SIGNALS:
    void studioFolderChanged();
    void notice(bool error, const QString& text);

private:
    // The picker, opened at `current` when that still is a folder; none
    // when cancelled, when the page went, or when the picker failed (said).
    QCoro::Task<std::optional<QString>> pick(QString titleKey, QString current);
    QCoro::Task<bool> folderUsable(QString folder);
    void pickerFailed(const std::exception_ptr& error);
    void failed(const std::exception_ptr& error);

    std::shared_ptr<SettingsNotifier> m_settings;
    StudioFolderPort m_studio;
    SettingsFolderPorts m_ports;
};

} // namespace korvel
