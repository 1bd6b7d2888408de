/*
 * Checks how StudioOutputDirNotifier picks its folder, using an in-memory preference store and a
 * callback that stands for the lookup of the user's Downloads folder.
 */
#include "../../core/storage/preferences/memory_store_fixture.h"
#include "features/conversion/presentation/studio_output_dir.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The studio's folder: the brand's folder inside the user's Downloads on a
// first start, stored; a stored folder stays; none when no user folder is known.
class StudioOutputDirTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFirstStartStoresTheDefault() {
        MemoryStore preferences = makeMemoryStore();
        int asked = 0;
        StudioOutputDirNotifier dir(preferences.store, [&] {
            ++asked;
            return std::optional<QString>(u"/home/me/Downloads"_qs);
        });
        const QString expected = u"/home/me/Downloads/"_qs + StudioOutputDirNotifier::folderName();
        QCOMPARE(dir.dir(), expected);
        // The write may reach the store after the constructor returns, so this polls; it must land
        // before the second notifier reads the store.
        QTRY_COMPARE(preferences.store->getString(StudioOutputDirNotifier::key).value_or(QString()), expected);
        StudioOutputDirNotifier again(preferences.store, [&] {
            ++asked;
            return std::optional<QString>(u"/elsewhere"_qs);
        });
        // The stored folder wins over the second callback's answer, and asked staying at 1 shows
        // that callback never ran.
        QCOMPARE(again.dir(), expected);
        QCOMPARE(asked, 1);
    }

    void noUserFolderLeavesNone() {
        MemoryStore preferences = makeMemoryStore();
        StudioOutputDirNotifier dir(preferences.store, [] { return std::optional<QString>(); });
        QVERIFY(!dir.state());
        // A failed lookup stores nothing, not even an empty text.
        QVERIFY(!preferences.store->getString(StudioOutputDirNotifier::key));
    }
};

KORVEL_TEST_CLASS(StudioOutputDirTest);
#include "tst_studio_output_dir.moc"
