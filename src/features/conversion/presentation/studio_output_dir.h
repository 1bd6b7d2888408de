#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

// Where the studio writes its results, kept under "studio.output_dir"; none
// until the studio or the user picks a folder.
class StudioOutputDirNotifier final : public StateNotifier<std::optional<QString>> {
    Q_OBJECT
    Q_PROPERTY(QString dir READ dir NOTIFY stateChanged)
public:
    static const QString key;

    // The user's Downloads folder, else the documents folder; none when neither is known.
    using UserFolders = std::function<std::optional<QString>()>;

    // Without a stored folder, the brand's studio folder inside the user's
    // folder becomes the folder and is stored; a failed store leaves it for
    // this run only, so the next start tries again.
    StudioOutputDirNotifier(std::shared_ptr<PreferenceStore> preferences, UserFolders userFolders,
                            QObject* parent = nullptr);
    // The brand's word and " Studio".
    static QString folderName();

    // Empty while no folder is set.
    QString dir() const { return state().value_or(QString()); }
    // Shown at once, then stored. When the store refuses, the folder from
    // before comes back and the refusal reaches the caller.
    QCoro::Task<> setDir(QString dir);

private:
    QCoro::Task<> initDefault(UserFolders userFolders);

    std::shared_ptr<PreferenceStore> m_preferences;
};

extern const Provider<StudioOutputDirNotifier> studioOutputDirProvider;

} // namespace korvel
