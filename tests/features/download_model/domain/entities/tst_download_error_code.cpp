/*
 * Pins how a download error code becomes stored text and how that text is read back. Stored text
 * is the code's name, a colon and a detail; two tables drive writing and reading, and the plain
 * tests cover normalizing, retrying and text keys. Reading gives an optional, so text that names
 * no code stays distinct from text that maps to unknown. Qt Test runs a _data slot first, then the
 * slot it is named after once per row.
 */
#include "features/download_model/domain/entities/download_error_code.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace DownloadErrorCodeX;

// Lets the optional be a column type for addColumn and QFETCH; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<DownloadErrorCode>)

class DownloadErrorCodeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedMessage_data()
    {
        QTest::addColumn<DownloadErrorCode>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank detail") << DownloadErrorCode::diskFull << "  " << "diskFull:";
        // The code's own name is stripped as often as it leads, and outer spaces go: two prefixes
        // fall away and boom remains.
        QTest::newRow("repeated prefixes") << DownloadErrorCode::serverError << "serverError: serverError:  boom "
                                           << "serverError:boom";
        QTest::newRow("other code prefix") << DownloadErrorCode::networkTimeout << "networkOffline: Connection reset"
                                           << "networkTimeout:Connection reset";
        // "Error 403" is no code name, so the text before the colon counts as detail and stays.
        QTest::newRow("no code name") << DownloadErrorCode::accessDenied << "Error 403: Forbidden"
                                      << "accessDenied:Error 403: Forbidden";
        QTest::newRow("free colon") << DownloadErrorCode::unknown << "foo:bar" << "unknown:foo:bar";
    }
    void storedMessage()
    {
        QFETCH(DownloadErrorCode, code);
        QFETCH(QString, detail);
        QFETCH(QString, stored);
        QCOMPARE(toStoredMessage(code, detail), stored);
    }

    void fromStored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<DownloadErrorCode>>("code");
        using C = std::optional<DownloadErrorCode>;
        QTest::newRow("plain") << "rateLimited:429" << C(DownloadErrorCode::rateLimited);
        QTest::newRow("case differs") << "RateLimited:429" << C();
        QTest::newRow("vault failed") << "vault_download_failed:networkOffline:socket closed"
                                      << C(DownloadErrorCode::networkOffline);
        // Behind this prefix an unrecognised name gives unknown, whereas plain text gives no code
        // at all.
        QTest::newRow("vault failed other") << "vault_download_failed:nope:x" << C(DownloadErrorCode::unknown);
        QTest::newRow("vault retry") << "vault_retry_engine_error_botWall" << C(DownloadErrorCode::botWall);
        QTest::newRow("vault engine unknown") << "vault_download_engine_error_zzz" << C(DownloadErrorCode::unknown);
        QTest::newRow("vault other") << "vault_capacity_exceeded" << C(DownloadErrorCode::unknown);
        QTest::newRow("free text") << "plain text" << C();
        QTest::newRow("empty") << "" << C();
    }
    void fromStored()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<DownloadErrorCode>, code);
        QCOMPARE(fromStoredMessage(text), code);
    }

    void normalizeAndDetail()
    {
        QCOMPARE(normalizeStoredMessage(QStringLiteral("plain text")), QStringLiteral("unknown:plain text"));
        QCOMPARE(normalizeStoredMessage(QStringLiteral("ffmpegError:  exit 1")), QStringLiteral("ffmpegError:exit 1"));
        // The code comes from the end of the vault text, and the whole text is kept as its detail.
        QCOMPARE(normalizeStoredMessage(QStringLiteral("vault_retry_engine_error_botWall")),
                 QStringLiteral("botWall:vault_retry_engine_error_botWall"));
        // Unlike normalizing, taking the detail does not trim: the space after the colon stays.
        QCOMPARE(detailFromStoredMessage(QStringLiteral("ffmpegError: exit 1")), QStringLiteral(" exit 1"));
        QCOMPARE(detailFromStoredMessage(QStringLiteral("no colon")), QStringLiteral("no colon"));
        QCOMPARE(detailFromStoredMessage(QString()), std::nullopt);
        QCOMPARE(detailFromStoredMessage(std::nullopt), std::nullopt);
    }

    void retryableAndKeys()
    {
        int retryable = 0;
        // Relies on the codes being numbered from 0 without gaps and on unknown being last. A
        // further retryable code changes the total of 8.
        for (int i = 0; i <= static_cast<int>(DownloadErrorCode::unknown); ++i)
            retryable += isRetryable(static_cast<DownloadErrorCode>(i)) ? 1 : 0;
        QCOMPARE(retryable, 8);
        QVERIFY(isRetryable(DownloadErrorCode::botWall));
        QVERIFY(!isRetryable(DownloadErrorCode::diskFull));
        QCOMPARE(hintKey(DownloadErrorCode::potUnavailable), QStringLiteral("errorFeedback.hint.jsRuntimeUnavailable"));
        QCOMPARE(titleKey(DownloadErrorCode::browserContextRequired),
                 QStringLiteral("errorFeedback.title.contentUnavailable"));
        QCOMPARE(hintKey(DownloadErrorCode::browserContextRequired),
                 QStringLiteral("browser.mediaSniffOpenSpecificVideo"));
        // The brackets show that the key went through the lookup and was not returned bare.
        const TextLookup tr = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
        QCOMPARE(title(DownloadErrorCode::diskFull, tr), QStringLiteral("<errorFeedback.title.diskFull>"));
    }
};

KORVEL_TEST_CLASS(DownloadErrorCodeTest);
#include "tst_download_error_code.moc"
