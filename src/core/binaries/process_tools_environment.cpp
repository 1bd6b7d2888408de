#include "core/binaries/process_tools_environment.h"

#include "core/binaries/tools_environment_ports.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>

namespace korvel {
namespace {

// Where the tools go when there is no support folder: a folder made for this
// run inside this user's private temporary folder, else the session's runtime
// folder (0700). The shared temporary folder is never used: another user could
// take a name there first and choose the programs we run.
QString privateToolsFallbackFolder(const PathService& paths)
{
    QString parent;
    try {
        parent = paths.temporaryDirectory();
    } catch (...) {
        parent = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    QTemporaryDir folder(QDir(parent).filePath(QStringLiteral("korvel-tools-XXXXXX")));
    folder.setAutoRemove(false);
    return folder.path();
}

QString toolsSupportFolder(const PathService& paths)
{
    try {
        return paths.applicationSupportDirectory();
    } catch (...) {
        return privateToolsFallbackFolder(paths);
    }
}

std::weak_ptr<PreferenceStore> preferenceStoreOf(ProviderRef& ref)
{
    try {
        return ref.readShared(sharedPreferencesProvider);
    } catch (const std::logic_error&) {
        return {};
    }
}

} // namespace

ToolsEnvironment processToolsEnvironment(ProviderRef& ref)
{
    ToolsEnvironment environment = ToolsEnvironment::standard(toolsSupportFolder(ref.read(pathServiceProvider)));
    environment.clock = ref.readShared(clockProvider);
    environment.timers = ref.readShared(timerSourceProvider);
    const std::weak_ptr<PreferenceStore> preferences = preferenceStoreOf(ref);
    if (!preferences.expired())
        environment.autoUpdate = std::make_shared<StoredYtdlpAutoUpdate>(preferences);
    // The tools' usage events go to the analytics linked into the process.
    if (const auto* analytics = LinkedPart<UsageEvents>::linked())
        environment.events = analytics->build(ref);
    return environment;
}

} // namespace korvel
