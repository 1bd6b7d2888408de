#include "core/platform/graphics_renderer_record.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString key = QStringLiteral("x11::0;LIBGL_ALWAYS_SOFTWARE=");

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray recordText(const QString& environment, const QString& renderer)
{
    return QStringLiteral(R"({"environment":"%1","renderer":"%2"})").arg(environment, renderer).toUtf8();
}

QProcessEnvironment environmentOf(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(QLatin1StringView(name), QLatin1StringView(value));
    return environment;
}

} // namespace

class GraphicsRendererRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only a software rasteriser recorded under this start's key takes the
    // software scene graph; any hardware renderer, and every record that
    // cannot be read or trusted, keeps OpenGL.
    void choosesTheSceneGraphFromTheRecord_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("software");
        QTest::addColumn<QString>("recorded");
        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::newRow("llvmpipe") << recordText(key, llvmpipe) << true << llvmpipe;
        QTest::newRow("softpipe") << recordText(key, u"softpipe"_s) << true << u"softpipe"_s;
        QTest::newRow("swrast") << recordText(key, u"Software Rasterizer (swrast)"_s) << true
                                << u"Software Rasterizer (swrast)"_s;
        QTest::newRow("Intel") << recordText(key, u"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"_s) << false
                               << u"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"_s;
        // The hardware driver is itself built with LLVM.
        const QString radeon = QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)");
        QTest::newRow("Radeon") << recordText(key, radeon) << false << radeon;
        QTest::newRow("NVIDIA") << recordText(key, u"NVIDIA GeForce GTX 1060/PCIe/SSE2"_s) << false
                                << u"NVIDIA GeForce GTX 1060/PCIe/SSE2"_s;
        QTest::newRow("another environment") << recordText(u"wayland"_s, llvmpipe) << false << QString();
        QTest::newRow("no renderer") << recordText(key, QString()) << false << QString();
        QTest::newRow("malformed") << QByteArray("{\"environment\":") << false << QString();
        QTest::newRow("not an object") << QByteArray("[\"llvmpipe\"]") << false << QString();
        QTest::newRow("oversized") << recordText(key, llvmpipe + QString(8000, u' ')) << false << QString();
    }

    void choosesTheSceneGraphFromTheRecord()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, software);
        QFETCH(QString, recorded);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"record.json"_s);
        writeFile(path, content);
        const SceneGraphChoice choice = chooseSceneGraph(GraphicsRendererRecord(path, key));
        QCOMPARE(choice.graph == SceneGraph::software, software);
        QCOMPARE(choice.recordedRenderer, recorded);
    }

    // A first start has no record; a record the process cannot open (here a
    // folder in its place) is no record either.
    void aMissingOrUnreadableRecordKeepsOpenGl()
    {
        QTemporaryDir folder;
        QCOMPARE(chooseSceneGraph(GraphicsRendererRecord(folder.filePath(u"none.json"_s), key)).graph,
                 SceneGraph::openGl);
        QVERIFY(QDir(folder.path()).mkdir(u"folder.json"_s));
        const GraphicsRendererRecord folderRecord(folder.filePath(u"folder.json"_s), key);
        QCOMPARE(chooseSceneGraph(folderRecord).graph, SceneGraph::openGl);
        QVERIFY(!folderRecord.write(u"llvmpipe"_s));
    }

    // What one start writes, in a folder it makes, the next one reads; a
    // start under another key finds nothing.
    void aWrittenRecordIsReadUnderItsKeyOnly()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"com.korvel.app/graphics-renderer.json"_s);
        QVERIFY(GraphicsRendererRecord(path, key).write(u"llvmpipe (LLVM 15.0.6, 256 bits)"_s));
        QCOMPARE(GraphicsRendererRecord(path, key).renderer(), u"llvmpipe (LLVM 15.0.6, 256 bits)"_s);
        QCOMPARE(chooseSceneGraph(GraphicsRendererRecord(path, key)).graph, SceneGraph::software);
        QCOMPARE(GraphicsRendererRecord(path, key + u"x"_s).renderer(), std::nullopt);
        QVERIFY(GraphicsRendererRecord(path, key).write(u"Mesa Intel(R) Xe Graphics"_s));
        QCOMPARE(chooseSceneGraph(GraphicsRendererRecord(path, key)).graph, SceneGraph::openGl);
    }

    // The key changes with what may change the GL driver: another display
    // (a virtual one beside the desktop's), a forced driver, a new GPU device
    // or newly installed libraries.
    void theKeyFollowsWhatDecidesTheDriver()
    {
        QTemporaryDir folder;
        const QString devices = folder.filePath(u"dri"_s);
        const QString loaderCache = folder.filePath(u"ld.so.cache"_s);
        QVERIFY(QDir().mkpath(devices));
        writeFile(loaderCache, "cache");
        const auto keyOf = [&](std::initializer_list<std::pair<const char*, const char*>> variables) {
            return graphicsEnvironmentKey(environmentOf(variables), devices, loaderCache);
        };
        const QString local = keyOf({{"DISPLAY", ":99"}});
        QCOMPARE(keyOf({{"DISPLAY", ":99"}}), local);
        QVERIFY(keyOf({{"DISPLAY", ":0"}}) != local);
        QVERIFY(keyOf({{"DISPLAY", "localhost:10.0"}}) != local);
        QVERIFY(keyOf({{"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", "wayland-0"}}) != local);
        QVERIFY(keyOf({{"DISPLAY", ":99"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}}) != local);
        QVERIFY(keyOf({{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "offscreen"}}) != local);
        writeFile(devices + u"/renderD128"_s, QByteArray());
        const QString withDevice = keyOf({{"DISPLAY", ":99"}});
        QVERIFY(withDevice != local);
        QFile cache(loaderCache);
        QVERIFY(cache.open(QIODevice::ReadWrite));
        QVERIFY(cache.setFileTime(QDateTime::currentDateTimeUtc().addDays(1), QFileDevice::FileModificationTime));
        cache.close();
        QVERIFY(keyOf({{"DISPLAY", ":99"}}) != withDevice);
    }
};

KORVEL_TEST_CLASS(GraphicsRendererRecordTest);
#include "tst_graphics_renderer_record.moc"
