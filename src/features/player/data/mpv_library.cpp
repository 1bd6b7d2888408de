#include "features/player/data/mpv_library.h"

#include "core/logging/app_logger.h"

#include <QElapsedTimer>
#include <dlfcn.h>
#include <link.h>

namespace korvel {

MpvLibrary::MpvLibrary(const char* fileName) {
    QElapsedTimer timer;
    timer.start();
    // Global, as a linked library would be: a preloaded interposer finds
    // the library's functions after its own, and `symbol` finds them by name.
    m_handle = dlopen(fileName, RTLD_LAZY | RTLD_GLOBAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_error = QStringLiteral("The player library %1 could not be opened: %2")
                      .arg(QString::fromUtf8(fileName),
                           reason ? QString::fromUtf8(reason) : QStringLiteral("unknown"));
        appLogger().error(m_error);
        return;
    }
    QString path = QString::fromUtf8(fileName);
    if (link_map* map = nullptr; dlinfo(m_handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        path = QString::fromUtf8(map->l_name);
    appLogger().info(QStringLiteral("Player library libmpv %1.%2 opened from %3 duration_ms=%4")
                         .arg(version() >> 16)
                         .arg(version() & 0xFFFF)
                         .arg(path)
                         .arg(timer.elapsed()));
}

const MpvLibrary& MpvLibrary::process() {
    static const MpvLibrary library(installedName);
    return library;
}

unsigned long MpvLibrary::version() const {
    if (!m_handle)
        return 0;
    const auto read = reinterpret_cast<unsigned long (*)()>(dlsym(m_handle, "mpv_client_api_version"));
    return read ? read() : 0;
}

void* MpvLibrary::symbol(const char* name) const {
    if (!m_handle)
        return nullptr;
    // The next definition after this program's own forwarders, in the
    // loader's order: a preloaded interposer's, else the library's.
    if (void* found = dlsym(RTLD_NEXT, name))
        return found;
    return dlsym(m_handle, name);
}

} // namespace korvel
