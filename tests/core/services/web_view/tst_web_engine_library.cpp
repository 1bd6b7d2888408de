#include "core/services/web_view/web_engine_library.h"
#include "core/services/web_view/web_view_environment.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

bool webEngineMapped()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The failure of an opening that must fail.
WebViewPlatformError openingFailure(QCoro::Task<std::shared_ptr<WebViewEnvironment>> opening)
{
    try {
        test::waitTask(std::move(opening));
    } catch (const WebViewPlatformError& error) {
        return error;
    }
    QTest::qFail("the engine opened", __FILE__, __LINE__);
    return WebViewPlatformError(QString(), QString());
}

} // namespace

class WebEngineLibraryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without the library beside the program a view cannot open: the web
    // view runtime is missing, named in the message.
    void aMissingLibraryIsAMissingRuntime()
    {
        QTemporaryDir empty;
        const WebViewPlatformError error =
            openingFailure(WebEngineLibrary::open(empty.path(), empty.path() + u"/profile"_s, u"korvel"_s, QString()));
        QCOMPARE(error.code(), QString::fromLatin1(WebViewPlatformError::runtimeMissingCode));
        QVERIFY2(error.message().contains(QLatin1StringView(WebEngineLibrary::fileName)), qPrintable(error.message()));
        QVERIFY(!webEngineMapped());
    }

    // Nothing of Qt WebEngine is in the process until a view opens; the
    // opening runs in the loaded library (here it finds no web process).
    void theEngineLoadsWithTheFirstOpening()
    {
        QVERIFY(!webEngineMapped());
        QTemporaryDir profile;
        qputenv("QTWEBENGINE_PROCESS_PATH", QFile::encodeName(profile.path() + u"/no-web-process"_s));
        const WebViewPlatformError error = openingFailure(
            WebEngineLibrary::open(QStringLiteral(KORVEL_WEB_ENGINE_DIR), profile.path(), u"korvel"_s, QString()));
        qunsetenv("QTWEBENGINE_PROCESS_PATH");
        QCOMPARE(error.code(), QString::fromLatin1(WebViewPlatformError::runtimeMissingCode));
        QVERIFY2(error.message().contains(u"QtWebEngineProcess is missing"_s), qPrintable(error.message()));
        QVERIFY(webEngineMapped());
    }

};

KORVEL_TEST_CLASS(WebEngineLibraryTest);
#include "tst_web_engine_library.moc"
