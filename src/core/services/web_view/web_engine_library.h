#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class WebViewEnvironment;

// Qt WebEngine lives in a library of its own beside the program, loaded
// when the first web view is needed (sign-in, the browser): a process that
// opens none maps nothing of it.
namespace WebEngineLibrary {

inline constexpr const char* fileName = "libkorvel_web_engine.so";
// The library's one entry: answers its `Opener`.
inline constexpr const char* entryName = "korvel_web_engine_opener";

// Opens the shared profile on a folder, as WebEngineEnvironment::open.
using Opener = QCoro::Task<std::shared_ptr<WebViewEnvironment>> (*)(QString profileFolder, QString brand,
                                                                     QString cacheFolder);

// Loads the library from `folder` (once; it stays loaded) and opens the
// profile through it. A library that is missing or will not load fails as
// a missing web view runtime (WebViewPlatformError "0x80070002").
QCoro::Task<std::shared_ptr<WebViewEnvironment>> open(QString folder, QString profileFolder, QString brand,
                                                      QString cacheFolder);

} // namespace WebEngineLibrary

} // namespace korvel
