#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <QString>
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

    explicit StudioOutputDirNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);

    // Empty while no folder is set.
    QString dir() const { return state().value_or(QString()); }
    // Shown at once, then stored. When the store refuses, the folder from
    // before comes back and the refusal reaches the caller.
    QCoro::Task<> setDir(QString dir);

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

extern const Provider<StudioOutputDirNotifier> studioOutputDirProvider;

} // namespace korvel
