/*
 * Sends notices through SnackBarNotices into a real AppSnackBar and reads back the kind and
 * wording that the bar then holds. The English translations are installed once for the whole
 * class, because the expected strings are compared word for word. Tests that show a notice build
 * their own clock, bar and notices, so nothing shown in one row can satisfy the next. The message
 * rules are checked on the text function alone, without a bar.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "core/ui/app_snack_bar.h"
#include "features/url_intake/presentation/snack_bar_notices.h"
#include "support/fixed_snack_bar_host.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

// The download road's notices reach the window's snack bar on their own, with
// no screen between.
class SnackBarNoticesTest : public QObject {
    Q_OBJECT

    std::shared_ptr<l10n::TranslationService> m_translations;

private Q_SLOTS:
    // Qt Test runs this once before the first test. The locale is fixed to en_US, since under
    // another one the literal sentences below would not match.
    void initTestCase() {
        auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        m_translations = std::make_shared<l10n::TranslationService>(
            l10n::translationFolderReader(l10n::bundledTranslationsFolder()), preferences);
        waitTask(m_translations->initialise(u"en_US"_s));
        AppLocalizations::install(m_translations);
    }
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    // Both enums travel as int and the kinds are paired row by row, so the test does not rely on
    // the two enums sharing the same numbering.
    void aNoticeShowsItsTextInItsKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("shownKind");
        QTest::newRow("success") << int(ToastKind::success) << int(AppSnackBar::Success);
        QTest::newRow("warning") << int(ToastKind::warning) << int(AppSnackBar::Warning);
        QTest::newRow("error") << int(ToastKind::error) << int(AppSnackBar::Error);
        QTest::newRow("info") << int(ToastKind::info) << int(AppSnackBar::Info);
        QTest::newRow("prompt") << int(ToastKind::prompt) << int(AppSnackBar::Prompt);
    }
    void aNoticeShowsItsTextInItsKind() {
        QFETCH(int, kind);
        QFETCH(int, shownKind);
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        AppSnackBar bar(clock, timers);
        SnackBarNotices notices(std::make_shared<FixedSnackBarHost>(&bar));

        // The arguments are filled in by name: success 2, total 3 and failed 1 give "Started 2 of
        // 3 downloads; 1 couldn't start."
        notices.toast(ToastKind(kind), u"downloads.startedPartial"_s,
                      {{u"success"_s, u"2"_s}, {u"total"_s, u"3"_s}, {u"failed"_s, u"1"_s}});
        // No event loop runs and the clock is not moved in between, so the notice must already be
        // showing when toast returns.
        QVERIFY(bar.showing());
        QCOMPARE(bar.current().kind, shownKind);
        QCOMPARE(bar.current().message, u"Started 2 of 3 downloads; 1 couldn't start."_s);
    }

    void aCountedNoticeReadsTheFormOfItsCount_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        // The count arrives as text, yet it still has to choose the plural form: "1" reads "1
        // link", while "3" and "0" read "links".
        QTest::newRow("one") << u"1"_s << u"1 link added to history"_s;
        QTest::newRow("several") << u"3"_s << u"3 links added to history"_s;
        QTest::newRow("none") << u"0"_s << u"0 links added to history"_s;
    }
    void aCountedNoticeReadsTheFormOfItsCount() {
        QFETCH(QString, count);
        QFETCH(QString, message);
        auto clock = std::make_shared<ManualClock>();
        AppSnackBar bar(clock, std::make_shared<ManualTimerSource>(clock));
        SnackBarNotices notices(std::make_shared<FixedSnackBarHost>(&bar));

        notices.toast(ToastKind::success, u"mixedBatch.addedToHistory"_s, {{u"count"_s, count}});
        QCOMPARE(bar.current().message, message);
    }

    // An error toast names what went wrong: the message follows a text that
    // has no place for it, and fills the place of one that has.
    void aMessageIsNeverLeftOut_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bare word") << u"common.error"_s << u"The database is unavailable."_s
                                   << u"Error: The database is unavailable."_s;
        // This text has its own place for the message, so the path appears once, inside it, and is
        // not appended again.
        QTest::newRow("own place") << u"errors.permission"_s << u"/srv/media"_s
                                   << u"Permission denied: /srv/media"_s;
        // With a null message the text stands alone, with no colon left hanging after "Error".
        QTest::newRow("no message") << u"common.error"_s << QString() << u"Error"_s;
    }
    void aMessageIsNeverLeftOut() {
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(SnackBarNotices::text(key, {{u"message"_s, message}}), shown);
    }

    // Before the window has a snack bar a notice is dropped; without a host
    // there are no notices to make.
    void aNoticeWithoutASnackBarIsDropped() {
        SnackBarNotices windowless(std::make_shared<FixedSnackBarHost>(nullptr));
        // Nothing is asserted here: returning without a crash or an exception is the check.
        windowless.toast(ToastKind::error, u"common.error"_s);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SnackBarNotices(nullptr));
    }
};

KORVEL_TEST_CLASS(SnackBarNoticesTest);
#include "tst_snack_bar_notices.moc"
