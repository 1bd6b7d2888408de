#include "features/player/data/mpv_library.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <mpv/client.h>

using namespace korvel;

// libmpv is opened by the first player, not linked: a library that cannot
// be opened is refused naming its file and the loader's reason, and the
// installed one is what this program's own `mpv_*` functions reach.
class TstMpvLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLibraryThatCannotOpenIsRefusedByName_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not installed") << false << QStringLiteral("No such file");
        QTest::newRow("not a library") << true << QStringLiteral("file too short");
    }
    void aLibraryThatCannotOpenIsRefusedByName() {
        QFETCH(bool, present);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("libmpv.so.2"));
        if (present) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a library");
        }
        const MpvLibrary library(file.toUtf8().constData());
        QVERIFY(!library.isOpen());
        QVERIFY2(library.error().contains(file), qPrintable(library.error()));
        QVERIFY2(library.error().contains(reason), qPrintable(library.error()));
        QCOMPARE(library.version(), 0UL);
        QVERIFY(!library.symbol("mpv_create"));
    }

    void theInstalledLibraryIsWhatTheForwardersReach() {
        const MpvLibrary& library = MpvLibrary::process();
        QVERIFY2(library.isOpen(), qPrintable(library.error()));
        QVERIFY(library.error().isEmpty());
        QCOMPARE(library.version() >> 16, 2UL);
        QVERIFY(!library.symbol("mpv_no_such_function"));
        // The library's function, never this program's forwarder of the same name.
        void* const create = library.symbol("mpv_create");
        QVERIFY(create);
        QVERIFY(create != reinterpret_cast<void*>(&mpv_create));
        QVERIFY(library.symbol("mpv_render_context_render"));
        QCOMPARE(QByteArray(mpv_error_string(MPV_ERROR_PROPERTY_NOT_FOUND)),
                 QByteArray("property not found"));
        // libmpv reads numbers in the C locale only.
        std::setlocale(LC_NUMERIC, "C");
        mpv_handle* const handle = mpv_create();
        QVERIFY(handle);
        QCOMPARE(mpv_set_option_string(handle, "vo", "null"), 0);
        QCOMPARE(mpv_set_option_string(handle, "ao", "null"), 0);
        QCOMPARE(mpv_initialize(handle), 0);
        char* const name = mpv_get_property_string(handle, "mpv-version");
        QVERIFY(name && QByteArray(name).startsWith("mpv "));
        mpv_free(name);
        mpv_terminate_destroy(handle);
    }
};

KORVEL_TEST_CLASS(TstMpvLibrary);
#include "tst_mpv_library.moc"
