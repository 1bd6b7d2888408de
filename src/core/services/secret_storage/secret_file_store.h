#pragma once

#include "core/services/secret_storage/secret_errors.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

class Latch;
class PathService;
class SecretCipher;
class TimerSource;

// Key and value pairs in file order.
using SecretEntries = std::vector<std::pair<QString, QString>>;

// Each secret in a file of its own, sealed for the current user:
// "SCS1", a mode byte ('D' sealed, 'P' plain, still read) and the payload, an
// inner JSON document {"k": key, "v": value}. Calls run one at a time in call
// order; a failing call never blocks the next. Always owned by a shared_ptr:
// a call started keeps the store alive until it has finished, so no write is
// cut off half way.
class SecretFileStore final : public std::enable_shared_from_this<SecretFileStore> {
public:
    using FolderProvider = std::function<QCoro::Task<QString>()>;
    using LegacyFileProvider = std::function<QCoro::Task<std::optional<QString>>()>;
    using ProblemReporter = std::function<void(const QString& key, SecretFileProblem, SecretFileAction)>;

    static constexpr int kAttempts = 5;
    static inline const QByteArray kMagic = QByteArrayLiteral("SCS1");
    static constexpr char kModeSealed = 'D';
    static constexpr char kModePlain = 'P';

    SecretFileStore(FolderProvider secretsFolder, LegacyFileProvider legacyFile,
                    std::shared_ptr<SecretCipher> cipher, ProblemReporter reporter,
                    std::shared_ptr<TimerSource> timers);
    ~SecretFileStore();

    // The user's store: "secrets" in the support folder, the master key in
    // the keyring when it answers, else in a private key file beside it.
    static std::shared_ptr<SecretFileStore> forCurrentUser(std::shared_ptr<PathService> paths,
                                                           QString applicationId, ProblemReporter reporter);

    // None when there is no file, or it was unreadable and has been moved aside.
    QCoro::Task<std::optional<QString>> read(QString key);
    // `requireSealed`: refused (SecretKeyUnavailable) unless the sealing key
    // rests in the desktop keyring.
    QCoro::Task<> write(QString key, QString value, bool requireSealed = false);
    QCoro::Task<> remove(QString key);

    QCoro::Task<std::optional<SecretEntries>> readLegacyPluginFile();
    QCoro::Task<> copyFromLegacyPluginFile(QString ownerTag, std::function<bool(const QString&)> accept);

    // "<sha256 hex of the key>.secret"
    static QString fileNameOf(const QString& key);

private:
    template <class T> QCoro::Task<T> serial(std::function<QCoro::Task<T>()> action);

    QCoro::Task<QString> fileOf(QString key);
    QCoro::Task<std::optional<QByteArray>> readBytes(QString path, QString reportKey);
    QCoro::Task<std::optional<QString>> readNow(QString key);
    QCoro::Task<> writeNow(QString key, QString value);
    QCoro::Task<> removeNow(QString key);
    QCoro::Task<> retrying(std::function<void()> step);
    QCoro::Task<> copyNow(QString ownerTag, std::function<bool(const QString&)> accept);
    void report(const QString& key, SecretFileProblem problem, SecretFileAction action) const;

    FolderProvider m_secretsFolder;
    LegacyFileProvider m_legacyFile;
    std::shared_ptr<SecretCipher> m_cipher;
    ProblemReporter m_reporter;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<Latch> m_tail;
    QSet<QString> m_unreadable;
    bool m_swept = false;
    std::map<QString, std::shared_ptr<Latch>> m_legacyCopies;
};

} // namespace korvel
