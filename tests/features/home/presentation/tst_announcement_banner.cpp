/*
 * Checks which link is taken from an announcement's text, and how dismissing one brings up the
 * next. The model shares the list and the dismissed set with the test, while the preferences store
 * holds what is remembered, so the two records can be compared at the end.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/services/remote_config/announcements.h"
#include "features/home/presentation/announcement_banner_model.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class AnnouncementBannerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void links_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("link");
        QTest::newRow("trailing stop") << "Read https://korvel.app/news/42." << "https://korvel.app/news/42";
        QTest::newRow("plain http") << "See http://korvel.app/news" << "";
        QTest::newRow("in parentheses") << "(https://korvel.app/a?b=1)!" << "https://korvel.app/a?b=1";
        QTest::newRow("no host") << "https:// nothing" << "";
        QTest::newRow("none") << "Maintenance tonight" << "";
    }
    void links()
    {
        QFETCH(QString, content);
        QFETCH(QString, link);
        QCOMPARE(announcementLink(content).toString(), link);
    }

    void dismissShowsTheNextAndRemembersOnlyNonCritical()
    {
        auto prefs = makeMemoryStore();
        auto list = std::make_shared<StateCell<QList<AnnouncementResponse>>>(QList<AnnouncementResponse>{
            {QStringLiteral("a"), QStringLiteral("First"), QStringLiteral("x"), QStringLiteral("critical"), {}, {}},
            {QStringLiteral("b"), QStringLiteral("Second"), QStringLiteral("y"), QStringLiteral("info"), {}, {}}});
        auto dismissed = std::make_shared<StateCell<QSet<QString>>>();
        AnnouncementBannerModel model(list, dismissed, prefs.store);
        QCOMPARE(model.title(), QStringLiteral("First"));
        model.dismiss();
        QCOMPARE(model.title(), QStringLiteral("Second"));
        model.dismiss();
        QVERIFY(!model.isVisible());
        // The shared set holds both ids, so the critical one stays hidden as long as this set
        // lives.
        QCOMPARE(dismissed->state(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
        // Only "b" reaches the store, as "a" is critical. The check polls, so it also holds when
        // the write ends after dismiss() has returned.
        QTRY_COMPARE(rememberedAnnouncementDismissals(*prefs.store), QSet<QString>{QStringLiteral("b")});
    }
};

KORVEL_TEST_CLASS(AnnouncementBannerTest);
#include "tst_announcement_banner.moc"
