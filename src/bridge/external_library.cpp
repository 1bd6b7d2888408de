/*
 * Wraps dlopen and dlsym, with no dlclose here, so the addresses that lookup returns are not
 * invalidated by this class.
 */
#include "bridge/external_library.h"

#include "bridge/engine_exceptions.h"

#include <dlfcn.h>

namespace korvel::bridge {

ExternalLibrary::ExternalLibrary(QString path, void* handle)
    : m_path(std::move(path))
    , m_handle(handle) {}

ExternalLibrary ExternalLibrary::open(const QString& path) {
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving those of others.
    void* handle = ::dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        throw BridgeLoadException(QStringLiteral("Failed to load dynamic library '%1': %2")
                                      .arg(path, QString::fromLocal8Bit(reason ? reason : "unknown error")));
    }
    return ExternalLibrary(path, handle);
}

void* ExternalLibrary::lookup(const char* name) const {
    return ::dlsym(m_handle, name);
}

} // namespace korvel::bridge
