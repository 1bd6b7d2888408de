#pragma once

#include "core/binaries/tools_http.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>

namespace korvel {

// A file fetched from the first source that delivers it whole: a body
// between the size bounds whose SHA-256 is the pinned digest.
struct PinnedDownload {
    QStringList urls;
    QString sha256;
    qint64 minBytes = 1;
    qint64 maxBytes = 512LL * 1024 * 1024;
    std::chrono::milliseconds receiveTimeout = std::chrono::seconds(480);
    // Data that no program runs may be taken by its size alone.
    bool requireDigest = true;
    // Leads the log lines, such as "[DeepFilter]".
    QString logTag;
};

// Fetches into `partPath`; true when it then holds the pinned content. A
// failed source leaves no part file; nothing else is touched. `progress`
// hears the fraction of the current source's body when its length is known.
QCoro::Task<bool> fetchPinned(ToolsHttp http, PinnedDownload download, QString partPath,
                              std::function<void(double)> progress);

} // namespace korvel
