#pragma once

#include "core/binaries/single_flight.h"
#include "core/binaries/tools_http.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvel {

// Where the AI denoise engine comes from: its sources in order (the release,
// then its mirrors) and the digest the build pins.
struct DeepFilterRelease {
    QStringList urls;
    QString sha256;

    // The release the build names, with its mirrors.
    static DeepFilterRelease pinned();
};

// Finds the AI denoise engine in the tools folder and fetches it on demand.
// An engine is trusted only while its content keeps the digest recorded when
// it was installed.
class DeepFilterService final {
public:
    static constexpr qint64 kMinBytes = 3 * 1024 * 1024;

    DeepFilterService(QString binDir, DeepFilterRelease release, ToolsHttp http);

    QString enginePath() const;
    // The installed engine, none when it is absent, short or changed.
    QCoro::Task<std::optional<QString>> existingPath();
    // The engine, downloading it first when needed; none when every source
    // failed. Concurrent calls share one download.
    QCoro::Task<std::optional<QString>> ensure(std::function<void(double)> progress);

private:
    QCoro::Task<std::optional<QString>> download(std::function<void(double)> progress);

    QString m_binDir;
    DeepFilterRelease m_release;
    ToolsHttp m_http;
    SingleFlight<std::optional<QString>> m_download;
};

} // namespace korvel
