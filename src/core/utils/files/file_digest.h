#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// What the native engine offers for files, installed once it is loaded. A
// hook that throws counts as a native failure.
struct NativeFileHooks {
    std::function<QCoro::Task<QString>(QString path)> fileSha256;
    std::function<QCoro::Task<QString>(QString path)> fileIdentity;
};

// SHA-256 and identity of a file, from the native engine when it is there and
// allowed, else computed in this process.
class FileDigest final {
public:
    static QCoro::Task<QString> sha256Of(QString path);
    // Equal texts mean the same unchanged file; none when the switch is on or
    // the native engine failed.
    static QCoro::Task<std::optional<QString>> identityOf(QString path);
    // Native failures since the last call; the count restarts at 0.
    static int takeNativeFailures();

    static void setNativeHooks(std::optional<NativeFileHooks> hooks);
    // The "engine_native_hash_off" switch: when on, the engine is never asked.
    static void setNativeHashOff(std::function<bool()> isOff);

    // The in-process forms.
    static QCoro::Task<QString> sha256InProcess(QString path);
    // Device, inode, size and the change and modification times.
    static std::optional<QString> localIdentity(const QString& path);

private:
    static void noteNativeFailure(const QString& operation, const std::exception_ptr& error);
};

} // namespace korvel
