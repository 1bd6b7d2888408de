#pragma once

#include "core/services/secret_storage/credential_store.h"
#include "core/services/secret_storage/secret_errors.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class CredentialPreferences;
class SecretFileStore;

// Small secrets by key (the backend API key, the device id, ...). Every value
// rests in a sealed secret file; a plain preference of the same key left by
// an earlier version still answers until the key is written or deleted.
class SecureCredentialStore final : public CredentialStore,
                                    public std::enable_shared_from_this<SecureCredentialStore> {
public:
    using Breadcrumb = std::function<void(const QString& message, const Json& data)>;
    using TelemetrySink = std::function<void(const QString& event, const Json& data)>;

    static inline const QString kMigratedFlag = QStringLiteral("secure_credential_files_migrated_v1");
    static constexpr int kMaxPendingEvents = 20;

    SecureCredentialStore(std::shared_ptr<CredentialPreferences> preferences,
                          std::shared_ptr<SecretFileStore> files, Breadcrumb breadcrumb = {});

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<std::optional<QString>> readKnown(QString key);
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> writeVerified(QString key, QString value) override;
    QCoro::Task<> writeKeyringSealed(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeVerified(QString key);
    QCoro::Task<bool> containsKey(QString key);
    QCoro::Task<> migrateIfNeeded();

    // The problem reporter of the shared file store.
    static void reportFileProblem(const QString& key, SecretFileProblem problem, SecretFileAction action);
    static void attachTelemetry(TelemetrySink sink);
    // "backend" for the backend's keys, "other" for the rest; key names never leave the machine.
    static QString keyClass(const QString& key);

    // Forgets the process-wide migrations, reported problems and events (tests).
    static void resetForTesting();

private:
    QCoro::Task<> filesMigrated();
    QCoro::Task<> copyFromPlugin();
    void reportMigration(bool ok, int copied, const QString& legacyState);
    QCoro::Task<std::optional<QString>> readOrThrow(QString key);
    QCoro::Task<> writeFile(QString key, QString value, bool requireSealed = false);
    static void emitEvent(const QString& name, const Json& data);

    std::shared_ptr<CredentialPreferences> m_preferences;
    std::shared_ptr<SecretFileStore> m_files;
    Breadcrumb m_breadcrumb;
};

} // namespace korvel
