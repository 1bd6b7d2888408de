/*
 * Checks the parts of DownloadNativeDataSource and its progress type that need no running engine.
 * Raw status text is split into a lower-case status and an optional message, a null engine source
 * is reported at construction, and task ids are derived from the download, its URL and its file
 * name.
 */
#include "features/download_runtime/data/direct_download/download_native_datasource.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class DownloadNativeDataSourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rawStatusReading_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("downloading") << "Downloading" << "downloading" << "";
        QTest::newRow("any case") << "FAILED(boom)" << "failed" << "boom";
        QTest::newRow("empty parentheses") << "failed()" << "failed" << "";
        // The quoted text is decoded as JSON, so the escaped quotes and the \n become real
        // characters.
        QTest::newRow("json escapes") << "failed(\"a \\\"b\\\"\\nc\")" << "failed" << "a \"b\"\nc";
        // \q is no JSON escape, so decoding fails; the text between the quotes is then taken as it
        // stands, backslash included, and trimmed.
        QTest::newRow("invalid json") << "failed(\" bad \\q \")" << "failed" << "bad \\q";
        // A single quote is both the first and the last character, so it must not be treated as a
        // pair.
        QTest::newRow("lone quote") << "failed(\")" << "failed" << "";
        QTest::newRow("blank quoted") << "failed(\"  \")" << "failed" << "";
    }

    void rawStatusReading()
    {
        QFETCH(QString, raw);
        QFETCH(QString, status);
        QFETCH(QString, message);
        const auto progress = NativeDownloadProgress::fromRawStatus(5, raw, 10);
        QCOMPARE(progress.status, status);
        // An absent message and an empty one are treated alike here.
        QCOMPARE(progress.errorMessage.value_or(QString()), message);
        QCOMPARE(progress.downloadedBytes, qint64(5));
        QCOMPARE(progress.totalBytes, qint64(10));
    }

    void withoutAnEngineItFailsWhereItIsBuilt() {
        const QString message = test::missingPortMessage([] { DownloadNativeDataSource source(nullptr); });
        QVERIFY2(test::namesMissingPort(message, QStringLiteral("EngineApiSource")), qPrintable(message));
    }

    void taskIdsBelongToOneDownload()
    {
        const QString url = QStringLiteral("https://example.com/a.zip");
        const QString id = DownloadNativeDataSource::generateNativeId(1, url, QStringLiteral("a.zip"));
        QCOMPARE(id.size(), 36);
        QCOMPARE(id, id.toLower());
        // The id is a pure function of its inputs: the same three give the same id again, while
        // another download id or file name gives a different one.
        QCOMPARE(DownloadNativeDataSource::generateNativeId(1, url, QStringLiteral("a.zip")), id);
        QVERIFY(DownloadNativeDataSource::generateNativeId(2, url, QStringLiteral("a.zip")) != id);
        QVERIFY(DownloadNativeDataSource::generateNativeId(1, url, QStringLiteral("b.zip")) != id);
    }
};

KORVEL_TEST_CLASS(DownloadNativeDataSourceTest);
#include "tst_download_native_datasource.moc"
