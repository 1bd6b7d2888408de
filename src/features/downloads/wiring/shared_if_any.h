#pragma once

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"

#include <QString>
#include <exception>
#include <memory>

namespace korvel {

// What `provider` holds in this process, or none where the process has none
// (a child window's, a test's that sets it up not): the log then says so at
// `level`, after `lead`, and what would have used it goes without.
template <typename T>
std::weak_ptr<T> sharedIfAny(ProviderRef& ref, const Provider<T>& provider, LogLevel level, const QString& lead) {
    std::weak_ptr<T> value;
    try {
        value = ref.readShared(provider);
    } catch (const std::exception& e) {
        logDownloads(level, lead + QString::fromUtf8(e.what()));
    }
    return value;
}

} // namespace korvel
