/*
 * Holds the studio's output folder as observable state and mirrors it to the preferences.
 * Construction reads the stored folder and, if there is none, starts a task that derives a
 * default. Both that task and setDir() change the state before the write finishes, so listeners
 * see the folder without waiting for storage.
 */
#include "features/conversion/presentation/studio_output_dir.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"

#include "core/config/brand_config.h"
#include "core/errors/result.h"
#include "core/utils/async/detach.h"

#include <QDir>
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
        // Trimming is only for the test; the folder is returned exactly as stored.
        if (dir && !dir->trimmed().isEmpty())
            return dir;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}
} // namespace

StudioOutputDirNotifier::StudioOutputDirNotifier(std::shared_ptr<PreferenceStore> preferences, UserFolders userFolders,
                                                 QObject* parent)
    : StateNotifier<std::optional<QString>>(std::nullopt, parent)
    , m_preferences(std::move(preferences))
{
    // Runs before either argument is used: the store is read next, and userFolders is moved into
    // the default's task.
    if (!m_preferences || !userFolders)
        throw std::invalid_argument("StudioOutputDirNotifier needs a preference store and the user's folders");
    setState(storedDir(*m_preferences));
    if (!state())
        detach(initDefault(std::move(userFolders)), this);
}

QString StudioOutputDirNotifier::folderName()
{
    return BrandConfig::current().displayName() + QStringLiteral(" Studio");
}

QCoro::Task<> StudioOutputDirNotifier::initDefault(UserFolders userFolders)
{
    const std::optional<QString> base = userFolders();
    if (!base || base->isEmpty())
        co_return;
    // Only joins the names; the folder is not created here.
    const QString dir = QDir(*base).filePath(folderName());
    setState(dir);
    // This copy keeps the store alive until the write ends, even if the notifier is destroyed
    // first.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto storing = preferences->setString(key, dir);
    // A failed write is absorbed here, as no caller waits for the default.
    co_await caught(std::move(storing));
}

QCoro::Task<> StudioOutputDirNotifier::setDir(QString dir)
{
    const Lifetime life(this);
    const std::optional<QString> before = state();
    setState(dir);
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setString(key, dir);
    if (co_await std::move(writing))
        co_return;
    // Rolls back only if the notifier still exists and still shows this folder. If B is being
    // stored and the user picks C, a refusal of B leaves C in place.
    if (life && state() == dir)
        setState(before);
    throw std::runtime_error("Storage refused the studio folder");
}

} // namespace korvel
