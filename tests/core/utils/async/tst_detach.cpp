/*
 * Detaches a task that fails one event loop turn later, with its owner alive or already destroyed,
 * and looks for the expected message in the log file.
 */
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcorotimer.h>
#include <stdexcept>

using namespace korvel;

namespace {

// Takes the pointer by value, so the coroutine keeps its own share of the flag while it is
// suspended.
QCoro::Task<int> failAfterTick(std::shared_ptr<bool> reached)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    // Suspends until the event loop runs, which gives the test time to destroy the owner before
    // the error occurs.
    co_await timer;
    *reached = true;
    throw std::runtime_error("lost disk");
}

} // namespace

class DetachTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The error of a task nobody awaits reaches the log with its owner's name,
    // also when the owner is gone by then.
    void logsTheErrorOfAFinishedTask_data()
    {
        QTest::addColumn<bool>("ownerGone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner alive") << false << QStringLiteral("Background task of QObject/saver failed");
        QTest::newRow("owner gone") << true
                                    << QStringLiteral("Background task of QObject/saver failed after its owner was destroyed");
    }
    void logsTheErrorOfAFinishedTask()
    {
        QFETCH(bool, ownerGone);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        auto clock = std::make_shared<SystemClock>();
        configureAppLogger(QStringLiteral("korvel"), [path = dir.path()] { return path; }, clock);
        auto owner = std::make_unique<QObject>();
        // The object name supplies the part after the slash in "QObject/saver"; the class name
        // supplies the part before it.
        owner->setObjectName(QStringLiteral("saver"));
        auto reached = std::make_shared<bool>(false);
        detach(failAfterTick(reached), owner.get());
        if (ownerGone)
            owner.reset();
        // The flag is set and the exception thrown in the same resumption, so once this polling
        // sees true, the task has already failed.
        QTRY_VERIFY_WITH_TIMEOUT(*reached, 5000);
        QFile file(appLogger().currentFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(file.readAll()).contains(expected), qPrintable(file.fileName()));
    }
};

KORVEL_TEST_CLASS(DetachTest);
#include "tst_detach.moc"
