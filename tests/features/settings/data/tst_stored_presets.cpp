#include "core/storage/preferences/memory_store_fixture.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/data/stored_presets.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
namespace K = Settings;

namespace {
QStringList ids(const QList<FormatPresetExtended>& presets) {
    QStringList result;
    for (const auto& p : presets)
        result.append(p.id);
    return result;
}
} // namespace

class StoredPresetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seedingAddsOnlyMissingBuiltins() {
        auto m = makeMemoryStore(
            {{K::formatPresets, text(R"([{"id": "4k_max", "name": "Mine", "schemaVersion": 4}, 7])")}});
        QCOMPARE(QCoro::waitFor(BuiltinPresetsSeeder(m.store).ensureSeeded()), 5);
        const auto presets = readAvailablePresets(*m.store);
        QCOMPARE(presets.size(), 6);
        QCOMPARE(presets.first().name, QStringLiteral("Mine"));
        const int saves = m.backend->saves();
        QCOMPARE(QCoro::waitFor(BuiltinPresetsSeeder(m.store).ensureSeeded()), 0);
        QCOMPARE(m.backend->saves(), saves);
        auto empty = makeMemoryStore();
        QCOMPARE(QCoro::waitFor(BuiltinPresetsSeeder(empty.store).ensureSeeded()), 6);
    }

    void readerFallsBackToBuiltins() {
        QCOMPARE(readAvailablePresets(*makeMemoryStore().store).size(), 6);
        QCOMPARE(readAvailablePresets(*makeMemoryStore({{K::formatPresets, text("not json")}}).store).size(),
                 6);
        QCOMPARE(readAvailablePresets(*makeMemoryStore({{K::formatPresets, text("[]")}}).store).size(), 6);
    }

    void oneUnreadableRecordDoesNotHideTheOthers() {
        auto m = makeMemoryStore(
            {{K::formatPresets,
              text(R"([{"id": "a", "name": 5, "schemaVersion": 4}, {"id": "b", "schemaVersion": 4}])")}});
        QCOMPARE(ids(readAvailablePresets(*m.store)), QStringList{QStringLiteral("b")});
        QCoro::waitFor(BuiltinPresetsSeeder(m.store).ensureSeeded());
        QVERIFY(m.store->getString(K::formatPresets)->contains(QStringLiteral("\"name\":5")));
    }

    void olderRecords_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("id");
        QTest::newRow("named")
            << R"({"name": "My HD", "maxResolution": 1080, "videoCodec": "h264", "audioCodec": "aac", "containerFormat": "mp4", "fpsPreference": "auto"})"
            << "legacy_my_hd_1080_h264_aac_mp4_auto";
        QTest::newRow("real height")
            << R"({"name": "My HD", "maxResolution": 1080.0, "videoCodec": "h264", "audioCodec": "aac", "containerFormat": "mp4", "fpsPreference": "auto"})"
            << "legacy_my_hd_1080_0_h264_aac_mp4_auto";
        QTest::newRow("nothing") << "{}"
                                 << "legacy_null_null_null_null_null_null";
    }
    void olderRecords() {
        QFETCH(QString, record);
        QFETCH(QString, id);
        QCOMPARE(presetFromPrefsRecord(Json::parse(record.toStdString())).id, id);
    }

    void olderAudioRecordKeepsItsContainerText() {
        const std::string record = R"({"name": "A", "containerFormat": " M4A "})";
        const auto p = presetFromPrefsRecord(Json::parse(record));
        QVERIFY(p.audioOnly);
        QCOMPARE(p.containerFormat, QStringLiteral(" M4A "));
        const QString longName(200, QLatin1Char('x'));
        const auto longId = legacyPresetId(Json{{"name", longName.toStdString()}});
        QCOMPARE(longId.size(), 87);
    }
};

KORVEL_TEST_CLASS(StoredPresetsTest);

#include "tst_stored_presets.moc"
