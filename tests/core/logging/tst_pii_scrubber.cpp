#include "core/logging/pii_scrubber.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class PiiScrubberTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scrubString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << QStringLiteral("HTTP 404 from the catalog") << QStringLiteral("HTTP 404 from the catalog");
        QTest::newRow("email") << QStringLiteral("mail jane.doe+x@example.co.uk now") << QStringLiteral("mail [EMAIL] now");
        QTest::newRow("url credentials before email")
            << QStringLiteral("proxy http://bob:s3cret@proxy.example.com:8080 refused")
            << QStringLiteral("proxy http://[REDACTED]@proxy.example.com:8080 refused");
        QTest::newRow("secret query values")
            << QStringLiteral("GET https://cdn.example.com/a?token=abc123&lang=en&Signature=xyz#top")
            << QStringLiteral("GET https://cdn.example.com/a?token=[REDACTED]&lang=en&Signature=[REDACTED]#top");
        QTest::newRow("words after token stay") << QStringLiteral("token verification failed") << QStringLiteral("token verification failed");
        QTest::newRow("bearer token") << QStringLiteral("Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.x")
                                      << QStringLiteral("Authorization: Bearer [REDACTED]");
        QTest::newRow("home folder") << QStringLiteral("Cannot create the tools folder /home/jane/.local/share/korvel/bin")
                                     << QStringLiteral("Cannot create the tools folder /home/[USER]/.local/share/korvel/bin");
        QTest::newRow("windows profile") << QStringLiteral("open 'C:\\Users\\Jane\\AppData' failed")
                                         << QStringLiteral("open 'C:\\Users\\[USER]\\AppData' failed");
        QTest::newRow("ipv4 but not versions") << QStringLiteral("connect 192.168.1.20:3128 failed, yt-dlp 2024.03.10")
                                               << QStringLiteral("connect [IP]:3128 failed, yt-dlp 2024.03.10");
    }

    void scrubString()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(korvel::scrubString(text), expected);
    }
};

KORVEL_TEST_CLASS(PiiScrubberTest);
#include "tst_pii_scrubber.moc"
