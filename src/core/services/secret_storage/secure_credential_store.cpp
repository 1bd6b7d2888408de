/*
 * Keeps small secrets in sealed files and falls back to a plain preference when no file holds a
 * value. Reads, writes and deletes first pass through filesMigrated(), which copies the old plugin
 * file into the secret files once per live file store and holds other callers until that attempt
 * ends. read(), write() and remove() log file errors and carry on, while readKnown(), the verified
 * variants and writeKeyringSealed() let them reach the caller. Migrations, reported problems and
 * queued events sit in one process-wide state that has no lock, so callers must stay on one
 * thread.
 */
#include "core/services/secret_storage/secure_credential_store.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/services/secret_storage/credential_preferences.h"
#include "core/services/secret_storage/secret_file_store.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"

#include <QSet>
#include <map>
#include <vector>

namespace korvel {
namespace {

// The weak pointer tells whether the store behind the map's raw address still lives; a new store
// could be given the address of a destroyed one and must not inherit its finished migration.
struct Migration {
    std::weak_ptr<SecretFileStore> store;
    std::shared_ptr<Latch> done;
};

// Held outside the instances because reportFileProblem() and attachTelemetry() are static, and
// because several credential stores may share one file store and then need only one migration.
struct CredentialState {
    std::map<const SecretFileStore*, Migration> filesReady;
    QSet<QString> reportedProblems;
    std::vector<std::pair<QString, Json>> pendingEvents;
    SecureCredentialStore::TelemetrySink sink;
};

CredentialState& state() {
    static CredentialState instance;
    return instance;
}

const QStringList& probeKeys() {
    static const QStringList keys{QStringLiteral("vault_device_secret_v1"),
                                  QStringLiteral("_kvl_vault_probe"), QStringLiteral("_kvl_secure_probe")};
    return keys;
}

// Entries the migration leaves in the old file: exact matches from probeKeys() and two key
// prefixes. For example, "korvel_browser_cookie_x" is skipped, while "device_id" is copied.
bool ownedElsewhere(const QString& key) {
    return probeKeys().contains(key) || key.startsWith(QStringLiteral("korvel_browser_cookie_")) ||
           key.startsWith(QStringLiteral("korvel_browser_direct_"));
}

bool holdsFallbackSecret(const QString& key) {
    return key == QStringLiteral("backend_api_key") || key == QStringLiteral("device_id");
}

QString quoted(const QString& key) {
    return u'"' + key + u'"';
}

// These strings go into telemetry events, separate from the toString() text used in the log. The
// return after the switch covers a value outside the enumerators.
QString actionEventName(SecretFileAction action) {
    switch (action) {
    case SecretFileAction::retriedOk:
        return QStringLiteral("retried_ok");
    case SecretFileAction::quarantined:
        return QStringLiteral("quarantined");
    case SecretFileAction::unavailable:
        return QStringLiteral("unavailable");
    }
    return QStringLiteral("unavailable");
}

} // namespace

SecureCredentialStore::SecureCredentialStore(std::shared_ptr<CredentialPreferences> preferences,
                                             std::shared_ptr<SecretFileStore> files, Breadcrumb breadcrumb)
    : m_preferences(std::move(preferences))
    , m_files(std::move(files))
    , m_breadcrumb(std::move(breadcrumb)) {}

QString SecureCredentialStore::keyClass(const QString& key) {
    return holdsFallbackSecret(key) ? QStringLiteral("backend") : QStringLiteral("other");
}

QCoro::Task<> SecureCredentialStore::filesMigrated() {
    auto& ready = state().filesReady;
    auto found = ready.find(m_files.get());
    if (found != ready.end() && !found->second.store.expired()) {
        // Holds its own reference, since the map entry may be replaced or cleared while this
        // caller is suspended.
        std::shared_ptr<Latch> done = found->second.done;
        co_await done->wait();
        co_return;
    }
    auto done = std::make_shared<Latch>();
    // Registered before the first suspension, so a second caller arriving during the copy finds
    // the latch and waits instead of starting another copy.
    ready[m_files.get()] = Migration{m_files, done};
    try {
        co_await copyFromPlugin();
    } catch (...) {
        appLogger().warning(QStringLiteral("Copy from the old secure storage file failed: ") +
                            errorText(std::current_exception()));
    }
    // Opened after a failure too, otherwise each waiter would hang. A failed copy is therefore not
    // tried again for this store object while it lives.
    done->open();
}

// Sets the migrated flag only when no entry failed. An unavailable old file leaves the flag unset,
// so a later launch tries again; a file with a bad format counts as empty, so the flag is set and
// it is not opened again.
QCoro::Task<> SecureCredentialStore::copyFromPlugin() {
    if (m_preferences->getBool(kMigratedFlag).value_or(false))
        co_return;
    std::optional<SecretEntries> legacy;
    QString legacyState;
    bool unreadable = false;
    try {
        legacy = co_await m_files->readLegacyPluginFile();
        legacyState = legacy ? QStringLiteral("migrated") : QStringLiteral("absent");
    } catch (const SecretFileUnavailable&) {
        unreadable = true;
    } catch (const SecretFormatException& error) {
        appLogger().warning(QStringLiteral("Secure storage file did not open; left as is: ") +
                            QString::fromUtf8(error.what()));
        legacy = SecretEntries{};
        legacyState = QStringLiteral("unreadable");
    }
    if (unreadable) {
        reportMigration(false, 0, QStringLiteral("unreadable"));
        co_return;
    }
    bool ok = true;
    int copied = 0;
    for (const auto& [key, value] : legacy.value_or(SecretEntries{})) {
        if (ownedElsewhere(key) || value.isEmpty())
            continue;
        bool kept = false;
        try {
            // A secret that already has a file wins over the old entry, which may be staler. This
            // also makes a repeated run harmless: entries copied last time are kept and only the
            // missing ones are written.
            if (co_await m_files->read(key)) {
                kept = true;
            } else {
                co_await m_files->write(key, value);
                // Reads the value back, so an entry counts as copied only once the store returns
                // the same text.
                if (co_await m_files->read(key) != value)
                    throw SecretStateException(QStringLiteral("read back"));
            }
        } catch (...) {
            appLogger().warning(QStringLiteral("Could not copy a secret from the old file: ") +
                                errorText(std::current_exception()));
            // One bad entry does not stop the rest. With three entries, one already present, one
            // copied and one failing, the report says 1 copied with result "retry", and the flag
            // stays unset.
            ok = false;
            continue;
        }
        if (!kept)
            ++copied;
    }
    if (ok)
        m_preferences->setBool(kMigratedFlag, true);
    reportMigration(ok, copied, legacyState);
}

// The event carries counts and states but no key names. The preference count covers just the keys
// accepted by holdsFallbackSecret().
void SecureCredentialStore::reportMigration(bool ok, int copied, const QString& legacyState) {
    int stillPlain = 0;
    for (const QString& key : m_preferences->keys()) {
        if (holdsFallbackSecret(key))
            ++stillPlain;
    }
    appLogger().info(QStringLiteral("Secret files: old file %1, %2 copied, %3 still in preferences%4")
                         .arg(legacyState)
                         .arg(copied)
                         .arg(stillPlain)
                         .arg(ok ? QString() : QStringLiteral(", retry next launch")));
    Json data = Json::object();
    data["legacy"] = legacyState.toStdString();
    data["keys"] = copied;
    data["prefs_keys"] = stillPlain;
    data["result"] = ok ? "ok" : "retry";
    emitEvent(QStringLiteral("secure_store_migrated"), data);
}

// An absent or empty file value falls through to the preference. An exception from the file store
// does not: it leaves before the preference is consulted.
QCoro::Task<std::optional<QString>> SecureCredentialStore::readOrThrow(QString key) {
    co_await filesMigrated();
    const std::optional<QString> value = co_await m_files->read(key);
    if (value && !value->isEmpty())
        co_return value;
    co_return m_preferences->getString(key);
}

// A failure looks the same as a missing secret here; callers that must tell them apart use
// readKnown().
QCoro::Task<std::optional<QString>> SecureCredentialStore::read(QString key) {
    Caught<std::optional<QString>> read = co_await caught(readOrThrow(key));
    if (read.isSuccess())
        co_return std::move(read).dataOrThrow();
    appLogger().debug(
        QStringLiteral("Secret file read failed for %1: %2").arg(quoted(key), errorText(read.exceptionOrNull())));
    co_return std::nullopt;
}

// An empty result means the lookup worked and found nothing. Each failure surfaces as
// SecretFileUnavailable: one already of that type is rethrown unchanged, others are wrapped with
// their text.
QCoro::Task<std::optional<QString>> SecureCredentialStore::readKnown(QString key) {
    Caught<std::optional<QString>> read = co_await caught(readOrThrow(key));
    if (read.isSuccess())
        co_return std::move(read).dataOrThrow();
    if (errorIs<SecretFileUnavailable>(read.exceptionOrNull()))
        std::rethrow_exception(read.exceptionOrNull());
    throw SecretFileUnavailable(key, errorText(read.exceptionOrNull()));
}

// The file is written before the preference is removed, so a failed write leaves the old value
// still answering. If the removal fails, this throws although the file already holds the new
// value.
QCoro::Task<> SecureCredentialStore::writeFile(QString key, QString value, bool requireSealed) {
    const Lifetime life(this);
    co_await filesMigrated();
    // This object may be destroyed during a suspension, so members are touched only after checking
    // again.
    if (!life)
        co_return;
    co_await m_files->write(key, value, requireSealed);
    if (!life)
        co_return;
    if (m_preferences->containsKey(key) && !m_preferences->remove(key))
        throw SecretStateException(QStringLiteral("Failed to remove fallback credential"));
}

QCoro::Task<> SecureCredentialStore::write(QString key, QString value) {
    const Lifetime life(this);
    bool failed = false;
    try {
        co_await writeFile(key, std::move(value));
    } catch (...) {
        failed = true;
        appLogger().warning(QStringLiteral("Secret file write failed for %1: %2")
                                .arg(quoted(key), errorText(std::current_exception())));
    }
    if (!life)
        co_return;
    // Only the key class goes into the breadcrumb, and an exception from the callback is swallowed
    // so that write() does not fail because of it.
    if (failed && m_breadcrumb) {
        try {
            Json data = Json::object();
            data["key_class"] = keyClass(key).toStdString();
            m_breadcrumb(QStringLiteral("secure_credential_write_failed"), data);
        } catch (...) {
        }
    }
}

QCoro::Task<> SecureCredentialStore::writeVerified(QString key, QString value) {
    co_await writeFile(std::move(key), std::move(value));
}

// The store's refusal reaches the caller as an exception, and the preference is then left
// untouched.
QCoro::Task<> SecureCredentialStore::writeKeyringSealed(QString key, QString value) {
    co_await writeFile(std::move(key), std::move(value), true);
}

QCoro::Task<> SecureCredentialStore::remove(QString key) {
    const Lifetime life(this);
    try {
        co_await filesMigrated();
        if (!life)
            co_return;
        co_await m_files->remove(key);
    } catch (...) {
        appLogger().debug(QStringLiteral("Secret file delete failed for %1: %2")
                              .arg(quoted(key), errorText(std::current_exception())));
    }
    if (!life)
        co_return;
    // Runs even when deleting the file failed, so the plain copy is dropped regardless.
    m_preferences->remove(key);
}

// Unlike remove(), a failed file deletion ends the call before the preference is touched.
QCoro::Task<> SecureCredentialStore::removeVerified(QString key) {
    const Lifetime life(this);
    co_await filesMigrated();
    if (!life)
        co_return;
    co_await m_files->remove(key);
    if (!life)
        co_return;
    if (!m_preferences->remove(key))
        throw SecretStateException(QStringLiteral("Failed to persist credential deletion"));
}

// Goes through read(), so an empty value and a failed read both give false.
QCoro::Task<bool> SecureCredentialStore::containsKey(QString key) {
    const std::optional<QString> value = co_await read(std::move(key));
    co_return value && !value->isEmpty();
}

QCoro::Task<> SecureCredentialStore::migrateIfNeeded() {
    co_await filesMigrated();
}

void SecureCredentialStore::reportFileProblem(const QString& key, SecretFileProblem problem,
                                              SecretFileAction action) {
    const QString cls = keyClass(key);
    appLogger().warning(
        QStringLiteral("Secret file for a %1 key: %2, %3").arg(cls, toString(problem), toString(action)));
    // The action is not part of this mark, so one event is sent per key class and problem,
    // carrying the action seen first. A second "other" key with the same problem is logged but
    // sends no event.
    const QString reported = cls + u'/' + toString(problem);
    if (state().reportedProblems.contains(reported))
        return;
    state().reportedProblems.insert(reported);
    Json data = Json::object();
    data["kind"] = toString(problem).toStdString();
    data["key_class"] = cls.toStdString();
    data["action"] = actionEventName(action).toStdString();
    emitEvent(QStringLiteral("secure_store_read_failed"), data);
}

void SecureCredentialStore::emitEvent(const QString& name, const Json& data) {
    auto& s = state();
    if (s.sink) {
        try {
            s.sink(name, data);
        } catch (...) {
        }
        return;
    }
    // Until a sink is attached the earliest events are kept; with the limit at 20, the 21st is
    // dropped.
    if (int(s.pendingEvents.size()) < kMaxPendingEvents)
        s.pendingEvents.emplace_back(name, data);
}

void SecureCredentialStore::attachTelemetry(TelemetrySink sink) {
    auto& s = state();
    s.sink = std::move(sink);
    // The queue is moved out before the loop because emitEvent() appends to it again when the
    // given sink is empty, which would otherwise change the vector being iterated. The sink is set
    // first so that queued events reach it in order.
    const auto pending = std::exchange(s.pendingEvents, {});
    for (const auto& [name, data] : pending)
        emitEvent(name, data);
}

void SecureCredentialStore::resetForTesting() {
    state() = CredentialState{};
}

} // namespace korvel
