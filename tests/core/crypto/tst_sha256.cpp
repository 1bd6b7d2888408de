/*
 * Checks SHA-256 over text and over files. Fixed digests pin down the in-memory function, which
 * then serves as the reference for the file function, and the last test covers the calls that must
 * throw.
 */
#include "core/crypto/sha256.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel::crypto;

class Sha256Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownDigests()
    {
        QCOMPARE(QString::fromStdString(sha256Hex("")),
                 QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(QString::fromStdString(sha256Hex("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void fileAcrossBlocksMatchesMemory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.bin"));
        QByteArray data;
        // 3 MiB plus 17 bytes makes 3145745, which is not a multiple of SHA-256's 64-byte block,
        // so the padding of a partial last block is covered too.
        for (int i = 0; i < (3 << 20) + 17; ++i)
            data.append(char(i * 31));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        uint64_t seen = 0;
        const std::string fromFile = sha256FileHex(path.toStdString(), [&](uint64_t n) { seen = n; });
        QCOMPARE(fromFile, sha256Hex(std::string_view(data.constData(), size_t(data.size()))));
        // The callback overwrites seen, so its last call must report the running total and not the
        // size of one chunk.
        QCOMPARE(seen, uint64_t(data.size()));
    }

    void errors()
    {
        QVERIFY_THROWS_EXCEPTION(Sha256Error, sha256FileHex("/nonexistent/file"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // The flag is set before the call and the file is readable, so the exception can come only
        // from the cancellation.
        std::atomic<bool> cancelled{true};
        QVERIFY_THROWS_EXCEPTION(Sha256Error, sha256FileHex(path.toStdString(), {}, &cancelled));
    }
};

KORVEL_TEST_CLASS(Sha256Test);
#include "tst_sha256.moc"
