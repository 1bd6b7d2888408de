#pragma once

#include <QString>
#include <memory>

namespace korvel::bridge {

// A shared library opened by absolute path. It stays loaded for the life of
// the process: engine threads may run until the very end.
class ExternalLibrary final {
public:
    // Throws BridgeLoadException with the loader's text.
    static ExternalLibrary open(const QString& path);

    const QString& path() const { return m_path; }
    // The entry point's address, or null when the library has none.
    void* lookup(const char* name) const;

private:
    ExternalLibrary(QString path, void* handle);
    QString m_path;
    void* m_handle;
};

} // namespace korvel::bridge
