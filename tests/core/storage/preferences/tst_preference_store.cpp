/*
 * Checks that preferences survive in a JSON file and that a failed save is reported without losing
 * data. The file tests write through one store, then open another or read the raw file, so what
 * they see comes from disk and not from memory. The tests on a memory backend cover typed reads
 * and refused writes. A store shows a write at once and reports later whether it became durable;
 * RefusalSafePreferences sits on top and takes back what was refused.
 */
#include "core/storage/preferences/json_file_preference_backend.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Each call makes its own backend, so a second store on the same path shares nothing with the
// first but the file.
std::shared_ptr<PreferenceStore> openFile(const QString& path) {
    return QCoro::waitFor(PreferenceStore::open(std::make_unique<JsonFilePreferenceBackend>(path)));
}
} // namespace

class PreferenceStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileKeepsOrderAndTypesAcrossReopen() {
        QTemporaryDir dir;
        // The prefs folder does not exist yet, so opening has to cope with that and the first save
        // has to create it.
        const QString path = dir.filePath(QStringLiteral("prefs/") + JsonFilePreferenceBackend::fileName);
        {
            auto store = openFile(path);
            QVERIFY(QCoro::waitFor(store->setString(QStringLiteral("zeta"), QStringLiteral("text"))));
            // 3.0 and the 3 below are the same number in JSON terms. The file has to keep them
            // apart, or alpha would come back as an integer and fail the comparison of types.
            QVERIFY(QCoro::waitFor(store->setDouble(QStringLiteral("alpha"), 3.0)));
            QVERIFY(QCoro::waitFor(store->setInt(QStringLiteral("mid"), 3)));
            QVERIFY(QCoro::waitFor(store->setBool(QStringLiteral("flag"), false)));
            QVERIFY(QCoro::waitFor(
                store->setStringList(QStringLiteral("list"), {QStringLiteral("a"), QString()})));
            QVERIFY(QCoro::waitFor(store->remove(QStringLiteral("flag"))));
        }
        auto reopened = QCoro::waitFor(PreferenceStore::openInFolder(dir.filePath(QStringLiteral("prefs"))));
        // The order is that of the first writes. Sorted keys would put alpha first and zeta last.
        QCOMPARE(reopened->getKeys(), QStringList({QStringLiteral("zeta"), QStringLiteral("alpha"),
                                                   QStringLiteral("mid"), QStringLiteral("list")}));
        QCOMPARE(reopened->get(QStringLiteral("alpha")), OptionalPreference(PreferenceValue(3.0)));
        QCOMPARE(reopened->get(QStringLiteral("mid")), OptionalPreference(whole(3)));
        QCOMPARE(reopened->getStringList(QStringLiteral("list")),
                 QStringList({QStringLiteral("a"), QString()}));
        QVERIFY(!reopened->containsKey(QStringLiteral("flag")));
        // Nothing but the store file is left beside it.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("prefs"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("preferences.json")});
    }

    void typedReadOfAnotherTypeThrows() {
        auto m = makeMemoryStore({{QStringLiteral("k"), text("x")}});
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeException, m.store->getBool(QStringLiteral("k")));
        QCOMPARE(m.store->getString(QStringLiteral("k")), QStringLiteral("x"));
        // An absent key is no error, unlike a key that holds another type: it reads as no value.
        QCOMPARE(m.store->getInt(QStringLiteral("absent")), std::nullopt);
    }

    void unreadableFileIsSetAsideNotOverwritten_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray(R"({"version": 1, "values": {"a": tr)");
        // The length is given because the content starts with a zero byte, which would otherwise
        // end the string at once and leave an empty file to test.
        QTest::newRow("not json") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("wrong shape") << QByteArray(R"([1, 2, 3])");
        QTest::newRow("values not an object") << QByteArray(R"({"version": 1, "values": "x"})");
    }
    void unreadableFileIsSetAsideNotOverwritten() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        writeFile(path, content);
        auto store = openFile(path);
        QVERIFY(store->getKeys().isEmpty());
        // An unreadable file opens as an empty store. The check for the old content comes after a
        // save, since a save is what could overwrite it.
        QVERIFY(QCoro::waitFor(store->setBool(QStringLiteral("fresh"), true)));
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("preferences.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        // The file set aside must hold the same bytes, so that its content can still be recovered
        // by hand.
        QCOMPARE(readFile(dir.filePath(aside.first())), content);
    }

    void valuesOfUnknownTypesAndNewerFilesSurviveASave() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        writeFile(path, R"({"version": 7, "values": {"a": 1, "obj": {"x": 1}, "mixed": [1, "b"], "s": "t"},
                          "extra": {"kept": true}})");
        auto store = openFile(path);
        // An object and a list of mixed types fit no preference type, so their keys are hidden
        // from readers, yet a save must carry them along.
        QCOMPARE(store->getKeys(), QStringList({QStringLiteral("a"), QStringLiteral("s")}));
        QVERIFY(QCoro::waitFor(store->setInt(QStringLiteral("a"), 2)));
        const Json saved = Json::parse(readFile(path).toStdString());
        // The higher version number is kept, so saving does not pass the file off as an older
        // format.
        QCOMPARE(saved["version"].get<int>(), 7);
        QCOMPARE(saved["values"]["a"].get<int>(), 2);
        QVERIFY(saved["values"]["obj"] == Json({{"x", 1}}));
        QVERIFY(saved["values"]["mixed"] == Json::parse(R"([1, "b"])"));
        QVERIFY(saved["extra"]["kept"].get<bool>());
    }

    void unwritableFileIsARefusalThatTheWrapperTakesBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        auto store = openFile(path);
        RefusalSafePreferences prefs(store);
        QVERIFY(QCoro::waitFor(prefs.write(QStringLiteral("k"), whole(1))));
        // A folder where the file should be: every save is refused.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        // The save reports false instead of throwing. The store showed 2 in the meantime, and the
        // wrapper then put back 1, the last value that reached the disk.
        QVERIFY(!QCoro::waitFor(prefs.write(QStringLiteral("k"), whole(2))));
        QCOMPARE(store->getInt(QStringLiteral("k")), 1);
    }

    void writeChangesTheViewAtOnceAndAnswersTheDurableOutcome() {
        auto m = makeMemoryStore();
        m.backend->setRefuseWrites(true);
        QVERIFY(!QCoro::waitFor(m.store->setString(QStringLiteral("k"), QStringLiteral("v"))));
        // The store itself keeps what was written; the wrapper puts it back.
        QCOMPARE(m.store->getString(QStringLiteral("k")), QStringLiteral("v"));
        QVERIFY(m.backend->durable().empty());
        // A reload replaces the view with the durable copy, which never received the value, so the
        // key disappears.
        QCoro::waitFor(m.store->reload());
        QVERIFY(!m.store->containsKey(QStringLiteral("k")));
    }
};

KORVEL_TEST_CLASS(PreferenceStoreTest);

#include "tst_preference_store.moc"
