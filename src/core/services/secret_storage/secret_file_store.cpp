/*
 * Keeps each secret in its own sealed file and runs reads, writes and removals one at a time, in
 * the order in which they enter `serial`. Blocking file work and the sealing and opening go to a
 * worker. `m_unreadable` is shared by the three: a key whose file could not be read refuses writes
 * until a read gets through or the key is removed. The copy of old secrets sits on top, using the
 * public `read` and `write`, so it must not run inside a queued action.
 */
#include "core/services/secret_storage/secret_file_store.h"

#include "core/crypto/sha256.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"
#include "core/services/secret_storage/master_key_store.h"
#include "core/services/secret_storage/secret_cipher.h"
#include "core/services/secret_storage/secret_file_io.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/json.h"
#include "core/utils/process/latch.h"
#include "core/utils/bounded_json.h"

#include <QDateTime>
#include <QDir>
#include <QStringDecoder>

namespace korvel {
namespace {

using namespace std::chrono_literals;

// Multiplied by the attempt number: 50 ms after the first failure, 100 ms after the second.
constexpr auto kRetryDelay = 50ms;

// The sealed payload did not open: the file was sealed for another user or is damaged.
struct Undecryptable final : std::exception {
    const char* what() const noexcept override { return "the sealed payload did not open"; }
};

QString strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // `decode` returns a lazy result, and the conversion to QString does the work. With `auto`
    // here, `hasError` would be asked before anything was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw SecretFormatException(QStringLiteral("not UTF-8"));
    return text;
}

Json parseJson(const QString& text) {
    try {
        return parseBoundedJson(text.toUtf8());
    } catch (const JsonInputRefused&) {
        throw SecretFormatException(QStringLiteral("not JSON"));
    }
}

struct Decoded {
    QString value;
    bool plain = false;
};

// Blocking: opening a sealed payload may ask the keyring for the key.
Decoded decode(const QByteArray& bytes, const QString& key, SecretCipher& cipher) {
    // Byte 4 is the mode, so at least 5 bytes must be there: the magic in 0 to 3, the mode in 4,
    // the payload from 5.
    if (bytes.size() <= 4 || !bytes.startsWith(SecretFileStore::kMagic))
        throw SecretFormatException(QStringLiteral("not a secret file"));
    const char mode = bytes[4];
    if (mode != SecretFileStore::kModeSealed && mode != SecretFileStore::kModePlain)
        throw SecretFormatException(QStringLiteral("not a secret file"));
    QByteArray payload = bytes.mid(5);
    if (mode == SecretFileStore::kModeSealed) {
        // A payload that is too short or fails its tag becomes `Undecryptable`, so that `readNow`
        // can tell it from a bad document. `SecretKeyUnavailable` passes through, and the file
        // then stays where it is.
        try {
            payload = cipher.open(payload);
        } catch (const SecretFormatException&) {
            throw Undecryptable();
        }
    }
    const Json document = parseJson(strictUtf8(payload));
    // The key inside must match the key asked for, so a file copied to another key's name gives no
    // value.
    if (!document.is_object() || !document.contains("k") || !document["k"].is_string() ||
        QString::fromStdString(document["k"].get<std::string>()) != key || !document.contains("v") ||
        !document["v"].is_string()) {
        throw SecretFormatException(QStringLiteral("not this key"));
    }
    return Decoded{QString::fromStdString(document["v"].get<std::string>()),
                   mode == SecretFileStore::kModePlain};
}

QByteArray innerDocument(const QString& key, const QString& value) {
    Json document = Json::object();
    document["k"] = key.toStdString();
    document["v"] = value.toStdString();
    return QByteArray::fromStdString(document.dump());
}

} // namespace

SecretFileStore::SecretFileStore(FolderProvider secretsFolder, LegacyFileProvider legacyFile,
                                 std::shared_ptr<SecretCipher> cipher, ProblemReporter reporter,
                                 std::shared_ptr<TimerSource> timers)
    : m_secretsFolder(std::move(secretsFolder))
    , m_legacyFile(std::move(legacyFile))
    , m_cipher(std::move(cipher))
    , m_reporter(std::move(reporter))
    , m_timers(std::move(timers))
    , m_tail(std::make_shared<Latch>()) {
    // Open from the start, as the first action waits on this latch and must pass at once.
    m_tail->open();
}

SecretFileStore::~SecretFileStore() = default;

std::shared_ptr<SecretFileStore> SecretFileStore::forCurrentUser(std::shared_ptr<PathService> paths,
                                                                 QString applicationId,
                                                                 ProblemReporter reporter) {
    const QString support = paths->applicationSupportDirectory();
    auto keys =
        std::make_shared<MasterKeySource>(std::make_unique<KeyringMasterKeyStore>(applicationId),
                                          QDir(support).filePath(QStringLiteral(".secret-master.key")),
                                          QDir(support).filePath(QStringLiteral(".secret-master.keyring")));
    const QString secrets = QDir(support).filePath(QStringLiteral("secrets"));
    return std::make_shared<SecretFileStore>(
        [secrets]() -> QCoro::Task<QString> { co_return secrets; },
        // No earlier secure-storage component wrote a data file on this platform.
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        std::make_shared<SodiumSecretCipher>(std::move(keys)), std::move(reporter),
        std::make_shared<QtTimerSource>());
}

// Hashing frees the file name from the key's characters: `_legacy_copied/x` has a slash and could
// not be a file name itself.
QString SecretFileStore::fileNameOf(const QString& key) {
    return QString::fromStdString(crypto::sha256Hex(key.toUtf8().toStdString())) + QStringLiteral(".secret");
}

// Makes a queue out of latches. With A, B and C called in turn, B waits on A's latch and C on B's.
// An action must use the `Now` methods: awaiting `read` or `write` from inside one would queue
// behind itself and wait forever.
template <class T> QCoro::Task<T> SecretFileStore::serial(std::function<QCoro::Task<T>()> action) {
    // The actions capture a bare `this`; this reference keeps the store alive while they wait and
    // run.
    const std::shared_ptr<SecretFileStore> keepAlive = shared_from_this();
    std::shared_ptr<Latch> previous = m_tail;
    auto mine = std::make_shared<Latch>();
    // Replaced before the first suspension, so that the next call queues behind this one and not
    // beside it.
    m_tail = mine;
    co_await previous->wait();
    // A failure is caught first so that the latch opens either way; otherwise one failed action
    // would block the later ones for good.
    const Caught<T> done = co_await caught(action());
    mine->open();
    if constexpr (std::is_void_v<T>) {
        if (done.isFailure())
            std::rethrow_exception(done.exceptionOrNull());
    } else {
        co_return done.dataOrThrow();
    }
}

QCoro::Task<std::optional<QString>> SecretFileStore::read(QString key) {
    std::function<QCoro::Task<std::optional<QString>>()> action = [this, key] { return readNow(key); };
    co_return co_await serial(std::move(action));
}

QCoro::Task<> SecretFileStore::write(QString key, QString value, bool requireSealed) {
    // Every value is sealed whatever the caller asks; `requireSealed` asks
    // more: a key kept by the keyring, not in a file beside the secrets.
    if (requireSealed && !m_cipher->keyInKeyring())
        throw SecretKeyUnavailable(QStringLiteral("the sealing key is not in the keyring"));
    std::function<QCoro::Task<>()> action = [this, key, value] { return writeNow(key, value); };
    co_await serial(std::move(action));
}

QCoro::Task<> SecretFileStore::remove(QString key) {
    std::function<QCoro::Task<>()> action = [this, key] { return removeNow(key); };
    co_await serial(std::move(action));
}

QCoro::Task<QString> SecretFileStore::fileOf(QString key) {
    const QString folder = co_await m_secretsFolder();
    co_return QDir(folder).filePath(fileNameOf(key));
}

// Retries on `FileSystemException` alone; a missing file is a result and is returned without
// another try. When the attempts run out, `SecretFileUnavailable` carries the last error text.
QCoro::Task<std::optional<QByteArray>> SecretFileStore::readBytes(QString path, QString reportKey) {
    QString lastError;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        auto work = [path] { return secret_file_io::readBytes(path); };
        // A `co_await` is not allowed inside a catch block, so the handler sets a flag and the
        // delay comes after it.
        bool failed = false;
        std::optional<QByteArray> bytes;
        try {
            bytes = co_await runOnWorker(std::move(work));
        } catch (const FileSystemException& error) {
            failed = true;
            lastError = QString::fromUtf8(error.what());
        }
        if (!failed) {
            if (attempt > 1)
                report(reportKey, SecretFileProblem::io, SecretFileAction::retriedOk);
            co_return bytes;
        }
        if (attempt < kAttempts)
            co_await m_timers->delay(kRetryDelay * attempt);
    }
    report(reportKey, SecretFileProblem::io, SecretFileAction::unavailable);
    throw SecretFileUnavailable(reportKey, lastError);
}

QCoro::Task<std::optional<QString>> SecretFileStore::readNow(QString key) {
    const std::shared_ptr<SecretFileStore> keepAlive = shared_from_this();
    const QString path = co_await fileOf(key);
    const Caught<std::optional<QByteArray>> read = co_await caught(readBytes(path, key));
    if (read.isFailure()) {
        // The file may still hold a good value, so `writeNow` must not replace it while the key is
        // marked.
        if (errorIs<SecretFileUnavailable>(read.exceptionOrNull()))
            m_unreadable.insert(key);
        std::rethrow_exception(read.exceptionOrNull());
    }
    m_unreadable.remove(key);
    const std::optional<QByteArray>& bytes = read.dataOrThrow();
    if (!bytes)
        co_return std::nullopt;

    std::shared_ptr<SecretCipher> cipher = m_cipher;
    auto work = [content = *bytes, key, cipher] { return decode(content, key, *cipher); };
    std::optional<SecretFileProblem> problem;
    std::optional<Decoded> decoded;
    try {
        decoded = co_await runOnWorker(std::move(work));
    } catch (const Undecryptable&) {
        problem = SecretFileProblem::decrypt;
    } catch (const SecretFormatException&) {
        problem = SecretFileProblem::format;
    }
    if (decoded) {
        if (decoded->plain) {
            // A file written in the clear by an earlier version is sealed now.
            try {
                // `writeNow`, not `write`: this already runs as a queued action, and `write` would
                // wait for it to end. A failure here still lets the value be returned below.
                co_await writeNow(key, decoded->value);
            } catch (...) {
                appLogger().debug(QStringLiteral("A plain secret file stays plain for now"),
                                  LogError(std::current_exception()));
            }
        }
        co_return decoded->value;
    }

    // Should this name be taken, the move fails and the read ends as unavailable.
    const QString quarantine =
        path + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    auto moveAside = [path, quarantine] {
        secret_file_io::moveAside(path, quarantine);
        return true;
    };
    bool moved = true;
    try {
        co_await runOnWorker(std::move(moveAside));
    } catch (...) {
        moved = false;
    }
    // With the bad file out of the way, the key reads as absent and can be written again.
    if (moved) {
        report(key, *problem, SecretFileAction::quarantined);
        co_return std::nullopt;
    }
    m_unreadable.insert(key);
    report(key, *problem, SecretFileAction::unavailable);
    throw SecretFileUnavailable(key, toString(*problem));
}

QCoro::Task<> SecretFileStore::writeNow(QString key, QString value) {
    const Lifetime life(this);
    const QString path = co_await fileOf(key);
    if (!life)
        throw SecretStateException(QStringLiteral("the secret store was closed"));
    if (m_unreadable.contains(key))
        throw SecretFileUnavailable(key, QStringLiteral("not read since it was unreadable"));
    std::shared_ptr<SecretCipher> cipher = m_cipher;
    auto seal = [document = innerDocument(key, value), cipher] { return cipher->seal(document); };
    // Sealed before the folder or the file is touched, so when sealing is not possible the old
    // file stays.
    const std::optional<QByteArray> sealed = co_await runOnWorker(std::move(seal));
    if (!life)
        throw SecretStateException(QStringLiteral("the secret store was closed"));
    if (!sealed)
        throw SecretStateException(QStringLiteral("this machine cannot seal secrets now"));
    const QByteArray content = kMagic + QByteArray(1, kModeSealed) + *sealed;

    const QString folder = QFileInfo(path).absolutePath();
    // True for the first write that gets here, then false. The flag is set before the work runs,
    // so it stays spent even if `ensureFolder` throws.
    const bool sweep = !std::exchange(m_swept, true);
    auto prepare = [folder, sweep] {
        secret_file_io::ensureFolder(folder);
        if (sweep)
            secret_file_io::sweepTemporaries(folder);
        return true;
    };
    co_await runOnWorker(std::move(prepare));

    std::function<void()> writeFile = [path, content] { writeFileDurably(path, content, {0600}); };
    auto retried = retrying(std::move(writeFile));
    co_await std::move(retried);
}

// Does not look at `m_unreadable`, so a key whose file cannot be read can still be removed. The
// mark is cleared after the deletion, which a failure skips by throwing.
QCoro::Task<> SecretFileStore::removeNow(QString key) {
    const Lifetime life(this);
    const QString path = co_await fileOf(key);
    std::function<void()> removeFile = [path] { secret_file_io::remove(path); };
    auto retried = retrying(std::move(removeFile));
    co_await std::move(retried);
    if (life)
        m_unreadable.remove(key);
}

// Ends on success, on an error other than `FileSystemException`, or when the attempts run out, and
// passes the last error on unchanged. `step` may run several times, so it must bear repeating.
QCoro::Task<> SecretFileStore::retrying(std::function<void()> step) {
    for (int attempt = 1;; ++attempt) {
        auto work = [step] {
            step();
            return true;
        };
        const Caught<bool> ran = co_await caught(runOnWorker(std::move(work)));
        if (ran.isSuccess())
            co_return;
        if (attempt >= kAttempts || !errorIs<FileSystemException>(ran.exceptionOrNull()))
            std::rethrow_exception(ran.exceptionOrNull());
        auto waiting = m_timers->delay(kRetryDelay * attempt);
        co_await std::move(waiting);
    }
}

// Two retries nest here: `readBytes` repeats failed reads, and this loop reads the file afresh
// when its contents are bad, as a half-written file may be whole a moment later. Other errors
// leave at once.
QCoro::Task<std::optional<SecretEntries>> SecretFileStore::readLegacyPluginFile() {
    const std::shared_ptr<SecretFileStore> keepAlive = shared_from_this();
    const std::optional<QString> legacy = co_await m_legacyFile();
    if (!legacy)
        co_return std::nullopt;
    std::exception_ptr lastFormatError;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::optional<QByteArray> bytes = co_await readBytes(*legacy, QStringLiteral("legacy"));
        if (!bytes)
            co_return std::nullopt;
        std::shared_ptr<SecretCipher> cipher = m_cipher;
        auto work = [content = *bytes, cipher] {
            const Json document = parseJson(strictUtf8(cipher->open(content)));
            if (!document.is_object())
                throw SecretFormatException(QStringLiteral("not a map"));
            SecretEntries entries;
            for (auto it = document.begin(); it != document.end(); ++it) {
                // Values of other types are dropped: `{"a":"x","b":2}` gives one entry, a.
                if (it.value().is_string())
                    entries.emplace_back(QString::fromStdString(it.key()),
                                         QString::fromStdString(it.value().get<std::string>()));
            }
            return entries;
        };
        Caught<SecretEntries> opened = co_await caught(runOnWorker(std::move(work)));
        if (opened.isSuccess())
            co_return std::move(opened).dataOrThrow();
        lastFormatError = opened.exceptionOrNull();
        if (!errorIs<SecretFormatException>(lastFormatError))
            std::rethrow_exception(lastFormatError);
        if (attempt < kAttempts)
            co_await m_timers->delay(kRetryDelay * attempt);
    }
    std::rethrow_exception(lastFormatError);
}

// Runs one copy at a time per `ownerTag` and logs a failure instead of throwing it, so callers
// cannot tell from the return whether it worked. After a success the open latch stays in the map,
// and later calls return without copying.
QCoro::Task<> SecretFileStore::copyFromLegacyPluginFile(QString ownerTag,
                                                        std::function<bool(const QString&)> accept) {
    const std::shared_ptr<SecretFileStore> keepAlive = shared_from_this();
    if (auto found = m_legacyCopies.find(ownerTag); found != m_legacyCopies.end()) {
        // A reference of its own, because a failed copy erases the map entry while others may
        // still wait on the latch.
        std::shared_ptr<Latch> running = found->second;
        co_await running->wait();
        co_return;
    }
    auto latch = std::make_shared<Latch>();
    m_legacyCopies[ownerTag] = latch;
    bool failed = false;
    try {
        co_await copyNow(ownerTag, std::move(accept));
    } catch (...) {
        failed = true;
        appLogger().debug(QStringLiteral("Copy of old secrets failed for ") + ownerTag,
                          LogError(std::current_exception()));
    }
    // Erased before the latch opens, so a waiter that calls again starts a new copy instead of
    // finding the old latch.
    if (failed)
        m_legacyCopies.erase(ownerTag);
    latch->open();
}

QCoro::Task<> SecretFileStore::copyNow(QString ownerTag, std::function<bool(const QString&)> accept) {
    const QString marker = QStringLiteral("_legacy_copied/") + ownerTag;
    auto awaiting = read(marker);
    if (co_await std::move(awaiting))
        co_return;
    std::optional<SecretEntries> legacy;
    try {
        legacy = co_await readLegacyPluginFile();
    } catch (const SecretFormatException&) {
        // Contents still bad after the retries count as no old secrets, and the marker is written
        // all the same. A file or key out of reach is not caught here, so no marker is written and
        // a later call tries again.
        legacy.reset();
    }
    for (const auto& [key, value] : legacy.value_or(SecretEntries{})) {
        if (!accept(key) || value.isEmpty())
            continue;
        // A value already in the store wins. If a first run stored a and failed at b, the next one
        // skips a and writes b.
        if (!co_await read(key))
            co_await write(key, value);
    }
    // Written last, so that a run broken off half-way is done again.
    co_await write(marker, QStringLiteral("1"));
}

void SecretFileStore::report(const QString& key, SecretFileProblem problem, SecretFileAction action) const {
    if (!m_reporter)
        return;
    try {
        m_reporter(key, problem, action);
    } catch (...) {
        // A failing reporter changes nothing for the caller.
    }
}

} // namespace korvel
