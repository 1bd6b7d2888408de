/*
 * Brings the web engine in at run time and opens an environment through it. Each open call runs
 * load, which secures the graphics context, loads the library and asks its entry for the opener;
 * the opener then does the real work. The failures load detects all carry the runtime-missing
 * code, and the text tells them apart.
 */
#include "core/services/web_view/web_engine_library.h"

#include "core/services/web_view/shared_graphics_context.h"
#include "core/services/web_view/web_view_environment.h"

#include <QDir>
#include <QLibrary>

namespace korvel {

namespace {

WebEngineLibrary::Opener load(const QString& folder)
{
    // Without a context to share the engine crashes as it starts.
    if (!provideSharedGraphicsContext())
        throw WebViewPlatformError(QLatin1StringView(WebViewPlatformError::runtimeMissingCode),
                                   QStringLiteral("The web view engine has no graphics context to share"));
    // Never unloaded: the profile and its views keep running its code.
    QLibrary library(QDir(folder).filePath(QLatin1StringView(WebEngineLibrary::fileName)));
    // Must come before load, since hints set on a loaded library have no effect.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        throw WebViewPlatformError(QLatin1StringView(WebViewPlatformError::runtimeMissingCode),
                                   QStringLiteral("The web view engine could not load: ") + library.errorString());
    using Entry = WebEngineLibrary::Opener (*)();
    // The cast is unchecked: the exported function must keep exactly this signature, or the call
    // below is undefined.
    const auto entry = reinterpret_cast<Entry>(library.resolve(WebEngineLibrary::entryName));
    if (!entry)
        throw WebViewPlatformError(QLatin1StringView(WebViewPlatformError::runtimeMissingCode),
                                   QStringLiteral("The web view engine has no entry: ") + library.fileName());
    return entry();
}

} // namespace

QCoro::Task<std::shared_ptr<WebViewEnvironment>> WebEngineLibrary::open(QString folder, QString profileFolder,
                                                                        QString brand, QString cacheFolder)
{
    const Opener opener = load(folder);
    auto opening = opener(std::move(profileFolder), std::move(brand), std::move(cacheFolder));
    co_return co_await std::move(opening);
}

} // namespace korvel
