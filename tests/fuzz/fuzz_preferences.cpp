// The preference file as the JSON preference backend loads it at start.
// Capped with -max_len: see fuzz_ytdlp_info.cpp.
#include "core/storage/preferences/json_file_preference_backend.h"
#include "fuzz/fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvel;

namespace {

// A coroutine of its own, not a lambda: GCC 12 emits a coroutine lambda
// inside an extern "C" function twice.
QCoro::Task<> load(std::shared_ptr<JsonFilePreferenceBackend> backend) {
    try {
        (void)co_await backend->load();
    } catch (...) {
        // load() fails only when an unreadable file cannot be set aside; waitFor would never return.
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir root;
    // An unreadable file is set aside beside the store: a fresh folder each time.
    const QString folder = root.filePath(QStringLiteral("config"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(JsonFilePreferenceBackend::fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    QCoro::waitFor(load(std::make_shared<JsonFilePreferenceBackend>(path)));
    return 0;
}
