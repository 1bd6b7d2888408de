#pragma once

#include <QString>

namespace korvel {

// libmpv, opened when the first player needs it rather than linked: with the
// hundred and more libraries it pulls in, it maps about 30 MB that a process
// which never plays anything would carry. The `mpv_*` functions the player
// calls are this program's own forwarders (mpv_forwarders.cpp), which reach
// the library through `symbol`.
class MpvLibrary final {
public:
    // The installed library's name for the dynamic loader.
    static constexpr const char* installedName = "libmpv.so.2";

    // Opens `fileName` (a name the dynamic loader looks up, or a path) into
    // the process's global scope and logs its version and the time it took,
    // or why it could not be opened. A library once opened stays: libmpv
    // keeps threads and handlers that outlive any one player.
    explicit MpvLibrary(const char* fileName);
    MpvLibrary(const MpvLibrary&) = delete;
    MpvLibrary& operator=(const MpvLibrary&) = delete;

    // The players' library: the installed one, opened by the first call
    // from any thread.
    static const MpvLibrary& process();

    bool isOpen() const { return m_handle != nullptr; }
    // Why the library could not be opened, naming the file; empty when open.
    const QString& error() const { return m_error; }
    // The client API version, major in the upper 16 bits; 0 when closed.
    unsigned long version() const;
    // The function `name` as the program sees it once the library is open:
    // an interposer's that the loader put first, else the library's. Null
    // when closed or when neither holds it.
    void* symbol(const char* name) const;

private:
    void* m_handle = nullptr;
    QString m_error;
};

} // namespace korvel
