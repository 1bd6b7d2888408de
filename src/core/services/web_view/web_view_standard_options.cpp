/*
 * Fills the environment service's options with the standard folders and an opener that goes
 * through WebEngineLibrary.
 */
#include "core/platform/path_service.h"
#include "core/services/web_view/web_engine_library.h"
#include "core/services/web_view/web_view_environment_service.h"

#include <QDir>
#include <QStandardPaths>

namespace korvel {

WebViewEnvironmentService::Options WebViewEnvironmentService::Options::standard(std::shared_ptr<PathService> paths,
                                                                               QString brand, QString engineFolder)
{
    Options options;
    // The functions share ownership of `paths`, because the options are copied into runs that may
    // outlast the caller.
    options.supportFolder = [paths] { return paths->applicationSupportDirectory(); };
    options.dataFolder = []() -> std::optional<QString> {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    };
    options.brand = brand;
    options.open = [paths, brand, engineFolder](QString folder) -> QCoro::Task<std::shared_ptr<WebViewEnvironment>> {
        // When the cache folder cannot be found, the string stays empty and the opening still goes
        // ahead.
        QString cache;
        try {
            cache = QDir(paths->applicationCacheDirectory()).filePath(QStringLiteral("web_view"));
        } catch (...) {
        }
        // The captures are read before the co_await, since they live in the function object and
        // not in the coroutine's frame.
        auto opening = WebEngineLibrary::open(engineFolder, folder, brand, cache);
        co_return co_await std::move(opening);
    };
    return options;
}

} // namespace korvel
