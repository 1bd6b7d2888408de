#pragma once

#include "core/database/app_database.h"
#include "features/vault/data/vault_key_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "support/task_wait.h"

#include <QMap>
#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

// A vault folder and a real database file in a temporary folder of their own.
struct VaultFixture {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<const vault::VaultPathResolver> paths;

    VaultFixture();
    // Work the vault leaves running (the drain after an unlock) holds the
    // database; the folder goes only once that work has let it go.
    ~VaultFixture();
    QString path(const QString& relative) const;
    // A downloads row; `savePath` is the folder of `fileName`.
    qint64 insertDownload(const QString& savePath, const QString& fileName, const QString& status = QStringLiteral("completed"),
                          const QString& method = QStringLiteral("direct"));
    void exec(const QString& sql, const SqlArgs& args = {});
    qint64 integer(const QString& sql, const SqlArgs& args = {});
    QString text(const QString& sql, const SqlArgs& args = {});
};

// The device secret in memory; sealing can be made to fail.
class MemoryDeviceSecrets final : public vault::VaultDeviceSecretStore {
public:
    QMap<QString, QString> values;
    bool sealingUnavailable = false;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
};

// The cheapest Argon2id the library accepts, so tests do not spend seconds per wrap.
inline constexpr vault::VaultKdfParams kFastVaultKdf{8, 1, 1};

// The code a vault failure carries: a vault exception's code, a file error's
// message; "(none)" when nothing was thrown.
QString vaultFailureCode(const std::exception_ptr& error);
template <class T> QString vaultFailureCode(QCoro::Task<T> task) { return vaultFailureCode(failureOf(std::move(task))); }

// The permission bits of a path, as `stat -c %a` shows them.
QString vaultModeOf(const QString& path);

// The plain bytes of an object file, opened with the master key; empty when a record fails to open.
QByteArray decryptVaultObject(const QByteArray& file, const vault::SecretBytes& masterKey);

// A folder that nothing may change while this lives, not even root, for
// whom permission bits do not count: mode 0500 and the immutable attribute.
// held() is false when the file system or the process's rights refuse the
// attribute. The folder is made writable again at the end.
class UnwritableFolder final {
public:
    explicit UnwritableFolder(QString path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool held() const { return m_held; }
    void release();

private:
    QString m_path;
    bool m_held = false;
};

// A secret as the dialogs hand it over once typed.
inline vault::SecretBytes typedSecret(QString text) { return vault::SecretBytes::fromText(text); }
// A key's bytes, to compare two keys.
inline QByteArray keyBytes(const vault::SecretBytes& key) { return key.view().toByteArray(); }

} // namespace korvel::test
