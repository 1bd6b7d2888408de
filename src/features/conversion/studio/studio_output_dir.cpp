/*
 * Keeps the studio's output folder as observable state backed by the preferences, and defines its
 * provider. The state starts from the stored folder, or empty when nothing usable is stored, and
 * then changes through setDir(), which shows the new folder first and undoes it if storage
 * refuses.
 */
#include "features/conversion/studio/studio_output_dir.h"

#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

const QString StudioOutputDirNotifier::key = QStringLiteral("studio.output_dir");

namespace {
// A blank folder or a value of another type is no folder.
std::optional<QString> storedDir(const PreferenceStore& preferences)
{
    try {
        std::optional<QString> dir = preferences.getString(StudioOutputDirNotifier::key);
        // A folder of spaces alone counts as unset; any other value is passed on untrimmed.
        if (dir && !dir->trimmed().isEmpty())
            return dir;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}
} // namespace

StudioOutputDirNotifier::StudioOutputDirNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : StateNotifier<std::optional<QString>>(std::nullopt, parent)
    , m_preferences(std::move(preferences))
{
    // Must precede the read below, which dereferences the store.
    if (!m_preferences)
        throw std::invalid_argument("StudioOutputDirNotifier needs a preference store");
    setState(storedDir(*m_preferences));
}

QCoro::Task<> StudioOutputDirNotifier::setDir(QString dir)
{
    // The notifier may be destroyed while the write is awaited; this is checked before the state
    // is touched again.
    const Lifetime life(this);
    const std::optional<QString> before = state();
    setState(dir);
    // Held by the coroutine itself, so the store outlives the write whatever happens to the
    // notifier.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setString(key, dir);
    if (co_await std::move(writing))
        co_return;
    // A folder chosen during the write differs from dir and is kept; only an unchanged choice is
    // rolled back.
    if (life && state() == dir)
        setState(before);
    throw std::runtime_error("Storage refused the studio folder");
}

const Provider<StudioOutputDirNotifier>
    studioOutputDirProvider(QStringLiteral("studioOutputDirProvider"), [](ProviderRef& ref) {
        return std::make_shared<StudioOutputDirNotifier>(ref.watchShared(sharedPreferencesProvider));
    });

} // namespace korvel
