#include "features/settings/domain/network_inputs.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString secretProxy = u"socks5://ann:s3cret@10.0.0.2:1080"_s;
const QString masked = u"socks5://ann:\u2022\u2022\u2022\u2022@10.0.0.2:1080"_s;
} // namespace

class NetworkInputsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bandwidthField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::newRow("below") << u"63"_s << -1;
        QTest::newRow("lowest") << u"64"_s << 64;
        QTest::newRow("highest") << u"102400"_s << 102400;
        QTest::newRow("above") << u"102401"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("letters") << u"12a"_s << -1;
        QTest::newRow("blanks around") << u" 512 "_s << 512;
        QTest::newRow("sign") << u"+512"_s << -1;
        QTest::newRow("huge") << u"99999999999999"_s << -1;
    }
    void bandwidthField()
    {
        QFETCH(QString, text);
        QTEST(parseQuietHoursBandwidth(text).value_or(-1), "limit");
    }

    void timeFields_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<bool>("pm");
        QTest::addColumn<int>("minuteOfDay");
        QTest::newRow("22:00") << u"22"_s << u"00"_s << false << false << 1320;
        QTest::newRow("0:05") << u"0"_s << u"5"_s << false << false << 5;
        QTest::newRow("hour 24") << u"24"_s << u"00"_s << false << false << -1;
        QTest::newRow("minute 60") << u"7"_s << u"60"_s << false << false << -1;
        QTest::newRow("negative") << u"-1"_s << u"00"_s << false << false << -1;
        QTest::newRow("letters") << u"ab"_s << u"00"_s << false << false << -1;
        QTest::newRow("empty minute") << u"7"_s << QString() << false << false << -1;
        QTest::newRow("12 AM") << u"12"_s << u"30"_s << true << false << 30;
        QTest::newRow("12 PM") << u"12"_s << u"30"_s << true << true << 750;
        QTest::newRow("10 PM") << u"10"_s << u"00"_s << true << true << 1320;
        QTest::newRow("hour 0 on twelve hours") << u"0"_s << u"00"_s << true << false << -1;
        QTest::newRow("hour 13 on twelve hours") << u"13"_s << u"00"_s << true << true << -1;
    }
    void timeFields()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(bool, twelveHour);
        QFETCH(bool, pm);
        QTEST(minuteOfDayFromFields(hour, minute, twelveHour, pm).value_or(-1), "minuteOfDay");
    }

    void timesFollowTheLocale()
    {
        const QLocale german(u"de_DE"_s);
        const QLocale american(u"en_US"_s);
        QVERIFY(!usesTwelveHourClock(german));
        QVERIFY(usesTwelveHourClock(american));
        QCOMPARE(formatMinuteOfDay(1320, german), u"22:00"_s);
        QVERIFY(formatMinuteOfDay(1320, american).startsWith(u"10:00"_s));
        // Never a negative minute, whatever comes in.
        QCOMPARE(formatMinuteOfDay(-1, german), u"23:59"_s);
    }

    void theCountryListIsTheTen()
    {
        QStringList codes;
        for (const GeoBypassCountry& country : geoBypassCountries())
            codes << country.code;
        QCOMPARE(codes, (QStringList{u"US"_s, u"GB"_s, u"DE"_s, u"JP"_s, u"KR"_s, u"FR"_s, u"CA"_s, u"AU"_s,
                                     u"IN"_s, u"BR"_s}));
    }

    void proxyField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trailing blank trimmed") << u"http://proxy.local:8080 "_s << true << u"http://proxy.local:8080"_s;
        QTest::newRow("blank clears") << u"   "_s << true << QString();
        QTest::newRow("inner blank") << u"http://pro xy:8080"_s << false << QString();
        QTest::newRow("no port") << u"http://proxy.local"_s << false << QString();
        QTest::newRow("port 0") << u"http://proxy.local:0"_s << false << QString();
        QTest::newRow("port 65536") << u"http://proxy.local:65536"_s << false << QString();
        QTest::newRow("a path") << u"http://proxy.local:8080/x"_s << false << QString();
        QTest::newRow("ftp") << u"ftp://proxy.local:21"_s << false << QString();
        QTest::newRow("control character") << u"http://proxy.local:80\u0007"_s << false << QString();
        QTest::newRow("incomplete escape") << u"http://a%2:b@proxy.local:80"_s << false << QString();
        QTest::newRow("IPv6 without brackets") << u"http://::1:8080"_s << false << QString();
        QTest::newRow("IPv6 in brackets") << u"http://[::1]:8080"_s << true << u"http://[::1]:8080"_s;
        QTest::newRow("10 KB") << u"http://"_s + QString(10240, u'a') + u":80"_s << false << QString();
        QTest::newRow("credentials") << secretProxy << true << secretProxy;
        // The masked prefill saved as it stands keeps the stored password.
        QTest::newRow("masked, unchanged") << masked << true << secretProxy;
        // A changed host with the mask left in is a new URL, checked as such.
        QTest::newRow("masked, other host") << u"socks5://ann:\u2022\u2022\u2022\u2022@10.0.0.3:1080"_s << false
                                            << QString();
    }
    void proxyField()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        const ProxyInput input = proxyToSave(text, secretProxy);
        QCOMPARE(input.accepted, accepted);
        if (accepted)
            QCOMPARE(input.value.value_or(QString()), stored);
    }

    void theRotationDraftKeepsPasswordsAndShowsThemMasked()
    {
        ProxyRotationDraft draft({secretProxy, u"ftp://old:21"_s, u"http://a.local:1"_s, secretProxy});
        // The stored entry that no longer passes is dropped, and so is a twin.
        QCOMPARE(draft.entries(), (QStringList{secretProxy, u"http://a.local:1"_s}));
        QCOMPARE(draft.shown(), (QStringList{masked, u"http://a.local:1"_s}));
        QVERIFY(!draft.add(u"http://a.local"_s));
        // The same URL, or its masked form as shown, is not added twice.
        QVERIFY(draft.add(u"http://a.local:1 "_s));
        QVERIFY(draft.add(masked));
        QCOMPARE(draft.entries().size(), 2);
        // Another scheme or port is another entry.
        QVERIFY(draft.add(u"https://a.local:1"_s));
        QVERIFY(draft.add(u"http://a.local:2"_s));
        QCOMPARE(draft.entries().size(), 4);
        draft.remove(0);
        draft.remove(10);
        QCOMPARE(draft.entries().first(), u"http://a.local:1"_s);
    }
};

KORVEL_TEST_CLASS(NetworkInputsTest);

#include "tst_network_inputs.moc"
