/*
 * Computes the SHA-256 of a file and a text that identifies its current state, from installed
 * native hooks or in this process. A digest falls back to the in-process hash when its hook is
 * absent or fails, while an identity uses the local form only when no identity hook is installed.
 * The hooks, the switch and the failure counters sit in one function-local state without a lock,
 * so the setters and the calls that read it must not run at the same time.
 */
#include "core/utils/files/file_digest.h"

#include "core/crypto/sha256.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/hook_task.h"
#include "core/utils/files/worker.h"

#include <QFile>

#include <sys/stat.h>

namespace korvel {
namespace {

struct DigestState {
    std::optional<NativeFileHooks> hooks;
    std::function<bool()> nativeHashOff;
    int failures = 0;
    bool failureLogged = false;
};

DigestState& state() {
    static DigestState instance;
    return instance;
}

// An unset switch allows the native engine. A set one is asked again on each call, so flipping it
// takes effect at the next file.
bool nativeAllowed() {
    return !state().nativeHashOff || !state().nativeHashOff();
}

// Rethrows to learn the dynamic type, and gives back only that name, not the exception's message.
// The pointer must not be null, since rethrowing a null one is undefined.
QString errorTypeName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLatin1(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

QCoro::Task<QString> FileDigest::sha256Of(QString path) {
    if (nativeAllowed()) {
        // The copy lives in the coroutine frame, so a `setNativeHooks` during the wait does not
        // destroy the function in use.
        const auto hooks = state().hooks;
        if (hooks && hooks->fileSha256) {
            // A hook that throws at once falls back like one whose task fails.
            auto hashing = hookTask(hooks->fileSha256, path);
            const Caught<QString> hashed = co_await caught(std::move(hashing));
            if (hashed.isSuccess())
                co_return hashed.dataOrThrow();
            noteNativeFailure(QStringLiteral("hash"), hashed.exceptionOrNull());
        } else {
            // A missing hook counts as a failure here, whereas `identityOf` does not count one.
            noteNativeFailure(QStringLiteral("hash"),
                              std::make_exception_ptr(PlainException(QStringLiteral("native engine not initialised"))));
        }
    }
    co_return co_await sha256InProcess(std::move(path));
}

QCoro::Task<std::optional<QString>> FileDigest::identityOf(QString path) {
    if (!nativeAllowed())
        co_return std::nullopt;
    const auto hooks = state().hooks;
    if (!hooks || !hooks->fileIdentity) {
        auto work = [path] { return localIdentity(path); };
        co_return co_await runOnWorker(std::move(work));
    }
    auto identifying = hookTask(hooks->fileIdentity, path);
    const Caught<QString> identity = co_await caught(std::move(identifying));
    if (identity.isSuccess())
        co_return identity.dataOrThrow();
    noteNativeFailure(QStringLiteral("identity"), identity.exceptionOrNull());
    co_return std::nullopt;
}

// Only the count restarts; `failureLogged` stays set.
int FileDigest::takeNativeFailures() {
    return std::exchange(state().failures, 0);
}

void FileDigest::setNativeHooks(std::optional<NativeFileHooks> hooks) {
    state().hooks = std::move(hooks);
}

void FileDigest::setNativeHashOff(std::function<bool()> isOff) {
    state().nativeHashOff = std::move(isOff);
}

QCoro::Task<QString> FileDigest::sha256InProcess(QString path) {
    const std::string native = QFile::encodeName(path).toStdString();
    auto work = [native] { return QString::fromStdString(crypto::sha256FileHex(native)); };
    co_return co_await runOnWorker(std::move(work));
}

std::optional<QString> FileDigest::localIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Nanoseconds are padded to nine digits: 100 s and 5 ns read "100.000000005". The change time
    // also moves when a rewritten file gets its old modification time back.
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec), 9, 10, QChar(u'0'))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec), 9, 10, QChar(u'0'));
}

void FileDigest::noteNativeFailure(const QString& operation, const std::exception_ptr& error) {
    ++state().failures;
    if (std::exchange(state().failureLogged, true))
        return;
    appLogger().warning(QStringLiteral("FileDigest: native %1 failed (%2); using the in-process fallback")
                            .arg(operation, errorTypeName(error)));
}

} // namespace korvel
