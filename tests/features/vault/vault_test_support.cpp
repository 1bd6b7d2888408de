/*
 * Backs the vault tests with a real SQLite file and vault folder under one temporary directory, an
 * in-memory secret store, and helpers that turn results into plain values to compare. The SQL
 * helpers run as database jobs and wait for the result, so a test can write a row and check it in
 * the next line. The folder locking relies on Linux inode flags.
 */
#include "vault_test_support.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/utils/files/file_system_exception.h"
#include "features/vault/data/vault_crypto_service.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_reset_coordinator.h"
#include "support/database_job.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sodium.h>
#include <stdexcept>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::test {

namespace {
// Sets or clears the immutable attribute of a folder; false when refused.
bool setImmutable(const QString& path, bool on) {
    // O_DIRECTORY and O_NOFOLLOW make the call fail on a plain file or a symbolic link, so the
    // flag cannot land on another target.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // Setting writes the whole flag set, so the current flags are read first and only the
    // immutable bit is changed.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Refused for a process without the needed capability and on file systems that lack the
        // attribute; callers then see false.
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
} // namespace

// Mode 0500 stops an ordinary user from removing entries, but root passes over mode bits, hence
// the immutable attribute as well. The chmod has to come first, since an immutable folder refuses
// it.
UnwritableFolder::UnwritableFolder(QString path)
    : m_path(std::move(path)) {
    m_held = ::chmod(QFile::encodeName(m_path).constData(), 0500) == 0 && setImmutable(m_path, true);
}

UnwritableFolder::~UnwritableFolder() { release(); }

void UnwritableFolder::release() {
    // Reverses the constructor's order, because chmod works only once the attribute is cleared. It
    // runs even if the folder was not held, which undoes a chmod that succeeded before the
    // attribute was refused.
    setImmutable(m_path, false);
    static_cast<void>(::chmod(QFile::encodeName(m_path).constData(), 0700));
    m_held = false;
}

VaultFixture::VaultFixture()
    : db(std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("korvel.db"))))
    , paths(std::make_shared<vault::VaultPathResolver>(QDir(dir.path()).filePath(QStringLiteral("support/Vault")))) {}

VaultFixture::~VaultFixture() {
    // Services and unfinished coroutines may still share the database. The wait runs the event
    // loop until this is the only reference left, and after the time limit it warns instead of
    // failing the test.
    if (!QTest::qWaitFor([this] { return db.use_count() == 1; }))
        qWarning("vault fixture: the database is still held after 5 s");
}

QString VaultFixture::path(const QString& relative) const {
    return QDir(dir.path()).filePath(relative);
}

qint64 VaultFixture::insertDownload(const QString& savePath, const QString& fileName, const QString& status,
                                    const QString& method) {
    // Captures by value, so the job has its own copies of the arguments. Columns not set here keep
    // their defaults; tests change those with exec().
    return runDatabaseJob(*db, [=](DatabaseSession& s) {
        Companion row(AppSchema::table(QStringLiteral("downloads")));
        row.set(QStringLiteral("url"), QStringLiteral("https://media.example.com/") + fileName)
            .set(QStringLiteral("filename"), fileName)
            .set(QStringLiteral("save_path"), savePath)
            .set(QStringLiteral("status"), status)
            .set(QStringLiteral("download_method"), method)
            .set(QStringLiteral("title"), QStringLiteral("A title"))
            .set(QStringLiteral("thumbnail"), QStringLiteral("https://media.example.com/thumb.jpg"));
        return s.insert(row);
    });
}

void VaultFixture::exec(const QString& sql, const SqlArgs& args) {
    runDatabaseJob(*db, [=](DatabaseSession& s) { s.connection().execute(sql, args); });
}

qint64 VaultFixture::integer(const QString& sql, const SqlArgs& args) {
    return runDatabaseJob(*db, [=](DatabaseSession& s) { return s.connection().scalar(sql, args).toInt(); });
}

QString VaultFixture::text(const QString& sql, const SqlArgs& args) {
    return runDatabaseJob(*db, [=](DatabaseSession& s) { return s.connection().scalar(sql, args).toText(); });
}

QCoro::Task<std::optional<QString>> MemoryDeviceSecrets::read(QString key) {
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<> MemoryDeviceSecrets::write(QString key, QString value) {
    // Fails before the insert, so an earlier value for the key stays readable.
    if (sealingUnavailable)
        throw std::runtime_error("no sealed storage");
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryDeviceSecrets::remove(QString key) {
    values.remove(key);
    co_return;
}

// Handlers are tried in order, so std::exception stands last; placed earlier it would take the
// types derived from it and lose their codes. A file error has no code of its own here, so its
// message is used.
QString vaultFailureCode(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("(none)");
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemException& e) {
        return e.message();
    } catch (const vault::VaultStateError& e) {
        return e.code();
    } catch (const vault::VaultSetupException& e) {
        return e.code();
    } catch (const vault::VaultAuthException& e) {
        return e.code();
    } catch (const vault::VaultCryptoException& e) {
        return e.code();
    } catch (const vault::VaultFormatError& e) {
        return e.code();
    } catch (const vault::VaultException& e) {
        return e.code();
    } catch (const vault::VaultResetException& e) {
        return e.code();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QString vaultModeOf(const QString& path) {
    struct stat info {};
    // lstat looks at a link itself, not its target. Any failure counts as missing.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    // The mask drops the file type: a folder with st_mode 040700 gives "700".
    return QString::number(info.st_mode & 07777, 8);
}

// Opens a sealed object without the production reader: a header, then frames of a 4-byte
// little-endian word followed by that many sealed bytes.
QByteArray decryptVaultObject(const QByteArray& file, const vault::SecretBytes& masterKey) {
    using vault::SoftwareVaultCryptoService;
    const QByteArray header = file.left(SoftwareVaultCryptoService::kHeaderSize);
    // The 16 header bytes from offset 12 go into the key derivation, so the key differs between
    // objects under one master key.
    const vault::SecretBytes key = SoftwareVaultCryptoService::deriveObjectKey(masterKey, header.mid(12, 16));
    QByteArray plain;
    qsizetype at = header.size();
    for (quint64 index = 0; at < file.size(); ++index) {
        const auto* frame = reinterpret_cast<const uchar*>(file.constData() + at);
        const quint32 word = quint32(frame[0]) | quint32(frame[1]) << 8 | quint32(frame[2]) << 16 | quint32(frame[3]) << 24;
        // The top bit marks the last chunk and the other 31 give the sealed length. Bytes 15 00 00
        // 80 make 0x80000015: last chunk, 21 sealed bytes, of which 16 are the tag and 5 are
        // content.
        const bool final = word & 0x80000000u;
        const qsizetype length = qsizetype(word & 0x7FFFFFFFu);
        const QByteArray sealed = file.mid(at + 4, length);
        QByteArray chunk(length - 16, '\0');
        unsigned long long opened = 0;
        // Index and last-chunk mark both go into the nonce, so a chunk that is moved or wrongly
        // marked as last does not open.
        const QByteArray nonce = SoftwareVaultCryptoService::chunkNonce(index, final);
        // The header is passed as additional data, so a changed header byte makes the chunks fail.
        // One failure discards what was opened before it and returns an empty array.
        if (crypto_aead_chacha20poly1305_ietf_decrypt(
                reinterpret_cast<uchar*>(chunk.data()), &opened, nullptr, reinterpret_cast<const uchar*>(sealed.constData()),
                quint64(sealed.size()), reinterpret_cast<const uchar*>(header.constData()), quint64(header.size()),
                reinterpret_cast<const uchar*>(nonce.constData()), key.data()) != 0)
            return {};
        plain += chunk;
        // Steps over the length word and the sealed bytes, 25 in the example above.
        at += 4 + length;
        if (final)
            break;
    }
    return plain;
}

} // namespace korvel::test
