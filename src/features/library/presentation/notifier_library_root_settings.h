#pragma once

#include "features/library/presentation/library_root_settings.h"

#include <memory>

namespace korvel {

class SettingsNotifier;

// The Library Root settings through the settings notifier while it lives:
// once it is gone the folder reads empty, no action is set and nothing is
// saved.
class NotifierLibraryRootSettings final : public LibraryRootSettings {
public:
    explicit NotifierLibraryRootSettings(std::weak_ptr<SettingsNotifier> settings);

    QString downloadPath() const override;
    PostDownloadAction postDownloadAction() const override;
    QCoro::Task<bool> saveDownloadPath(QString path) override;
    QCoro::Task<> savePostDownloadAction(PostDownloadAction action) override;

private:
    std::weak_ptr<SettingsNotifier> m_settings;
};

} // namespace korvel
