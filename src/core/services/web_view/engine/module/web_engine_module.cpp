/*
 * Gives the engine library one exported function, which returns a pointer to the coroutine that
 * opens the environment.
 */
#include "core/services/web_view/engine/web_engine_environment.h"
#include "core/services/web_view/web_engine_library.h"

#include <QtGlobal>

namespace {

// Exists to turn the concrete environment pointer into its base type once the open completes.
QCoro::Task<std::shared_ptr<korvel::WebViewEnvironment>> openEnvironment(QString profileFolder, QString brand,
                                                                         QString cacheFolder)
{
    auto opening = korvel::WebEngineEnvironment::open(std::move(profileFolder), std::move(brand),
                                                      std::move(cacheFolder));
    co_return co_await std::move(opening);
}

} // namespace

// C linkage keeps the name unmangled, so it can be resolved by name.
extern "C" Q_DECL_EXPORT korvel::WebEngineLibrary::Opener korvel_web_engine_opener()
{
    return &openEnvironment;
}
