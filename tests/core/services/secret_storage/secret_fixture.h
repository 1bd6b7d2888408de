/*
 * Supplies the doubles and the fixture for the secret storage tests: a keyring and preferences
 * held in memory, and a real file store with a real cipher in a temporary folder. The fixture
 * chains them: the key source asks the keyring or uses the key file, the cipher takes its key from
 * that source, and the store seals its files with the cipher. A second fixture on the same root
 * path plays a later start of the application.
 */
#pragma once

#include "core/platform/timer_source.h"
#include "core/services/secret_storage/credential_preferences.h"
#include "core/services/secret_storage/master_key_store.h"
#include "core/services/secret_storage/secret_cipher.h"
#include "core/services/secret_storage/secret_file_store.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QVariant>
#include <stdexcept>
#include <tuple>

namespace korvel::test {

// A keyring that answers from memory, or fails like a locked or absent one.
class FakeKeyring final : public MasterKeyStore {
public:
    // Passing the same held pointer to two keyrings lets a key outlive the first one, as in a real
    // keyring across restarts. Without it the keyring starts empty and private.
    explicit FakeKeyring(bool answers, std::shared_ptr<std::optional<QByteArray>> held = nullptr)
        : m_answers(answers)
        , m_held(held ? std::move(held) : std::make_shared<std::optional<QByteArray>>()) {}
    // An empty optional means that the keyring answered but holds no key; a failure is an
    // exception. The two must stay distinct, because only the first says that no key exists.
    std::optional<QByteArray> load() override {
        if (!m_answers)
            throw std::runtime_error("keyring is locked");
        return *m_held;
    }
    void store(const QByteArray& key) override {
        if (!m_answers)
            throw std::runtime_error("keyring is locked");
        *m_held = key;
    }

private:
    bool m_answers;
    std::shared_ptr<std::optional<QByteArray>> m_held;
};

class MemoryPreferences final : public CredentialPreferences {
public:
    std::optional<QString> getString(const QString& key) const override {
        const auto it = values.find(key);
        // A value of another type reads as absent. Without the type check QVariant would convert,
        // and a stored true would come back as the text "true".
        if (it == values.end() || it->typeId() != QMetaType::QString)
            return std::nullopt;
        return it->toString();
    }
    std::optional<bool> getBool(const QString& key) const override {
        const auto it = values.find(key);
        if (it == values.end() || it->typeId() != QMetaType::Bool)
            return std::nullopt;
        return it->toBool();
    }
    bool containsKey(const QString& key) const override { return values.contains(key); }
    QStringList keys() const override { return values.keys(); }
    bool setBool(const QString& key, bool value) override {
        values.insert(key, value);
        return true;
    }
    bool remove(const QString& key) override {
        // Imitates a backend that refuses to delete: the value stays in place and the caller gets
        // false.
        if (failRemovals)
            return false;
        values.remove(key);
        return true;
    }

    QHash<QString, QVariant> values;
    bool failRemovals = false;
};

using Report = std::tuple<QString, SecretFileProblem, SecretFileAction>;

// A store in a temp folder whose master key lives in a key file beside it
// (no keyring answers in tests unless one is given).
struct SecretStoreFixture {
    // An empty root means the fixture's own temporary folder. A root borrowed from another fixture
    // is valid only while that fixture lives, since its QTemporaryDir deletes the folder at the
    // end.
    explicit SecretStoreFixture(
        std::unique_ptr<MasterKeyStore> keyring = std::make_unique<FakeKeyring>(false), QString root = {})
        : rootPath(root.isEmpty() ? dir.path() : root) {
        keys = std::make_shared<MasterKeySource>(std::move(keyring), keyFile(), keyringMarker());
        cipher = std::make_shared<SodiumSecretCipher>(keys);
        const QString secrets = secretsFolder();
        // The callbacks capture this, so the fixture must not be copied or moved. The legacy path
        // is read when the callback runs, so a test may set legacyFile after construction.
        store = std::make_shared<SecretFileStore>(
            [secrets]() -> QCoro::Task<QString> { co_return secrets; },
            [this]() -> QCoro::Task<std::optional<QString>> { co_return legacyFile; }, cipher,
            [this](const QString& key, SecretFileProblem problem, SecretFileAction action) {
                reports.emplace_back(key, problem, action);
            },
            std::make_shared<QtTimerSource>());
    }

    QString secretsFolder() const { return rootPath + QStringLiteral("/secrets"); }
    QString keyFile() const { return rootPath + QStringLiteral("/.secret-master.key"); }
    QString keyringMarker() const { return rootPath + QStringLiteral("/.secret-master.keyring"); }
    QString fileOf(const QString& key) const {
        return secretsFolder() + u'/' + SecretFileStore::fileNameOf(key);
    }

    // Writes past the store and the cipher, so a test can plant any bytes under the name the store
    // uses for the key.
    void writeRaw(const QString& key, const QByteArray& content) const {
        QDir().mkpath(secretsFolder());
        QFile file(fileOf(key));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray readRaw(const QString& key) const {
        QFile file(fileOf(key));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Finds files set aside as unreadable by the marker in their names; they stay in the secrets
    // folder.
    QStringList quarantined() const {
        return QDir(secretsFolder()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
    }

    // Has to be declared before rootPath, whose initialiser reads its path.
    QTemporaryDir dir;
    QString rootPath;
    std::shared_ptr<MasterKeySource> keys;
    std::shared_ptr<SodiumSecretCipher> cipher;
    std::shared_ptr<SecretFileStore> store;
    std::optional<QString> legacyFile;
    std::vector<Report> reports;
};

} // namespace korvel::test
