/*
 * Runs YtDlpWorkspaces against a real temporary directory and checks what it leaves on disk:
 * permission bits, folder names, what may be deleted and how partial downloads are counted. Each
 * test builds its own Workspaces fixture, so nothing carries over between tests. The helpers
 * create files of a known size and read back modes; calls that return a task are driven to their
 * result with waitTask.
 */
#include "core/platform/timer_source.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/data/ytdlp/ytdlp_workspaces.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/time.h>

using namespace korvel;
using namespace korvel::test;

namespace {
void writeSizedFile(const QString& path, qint64 size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// lstat does not follow a symbolic link, so the mode is that of the entry itself. The mask drops
// the file type bits, which lets a directory compare equal to plain 0700. A path that cannot be
// read yields 0 from the zeroed struct, so the comparison fails.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Member order matters: `workspaces` is initialised from `temp` and `clock`, so both must be
// declared before it. The manual clock starts at the real current time because folder timestamps
// come from the file system and have to be comparable with it.
struct Workspaces {
    QTemporaryDir temp;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant(std::chrono::seconds(QDateTime::currentSecsSinceEpoch())));
    YtDlpWorkspaces workspaces{temp.path(), QStringLiteral("korvel"), clock, std::make_shared<QtTimerSource>()};
};
} // namespace

class YtDlpWorkspacesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rootIsPrivate() {
        Workspaces w;
        QCOMPARE(w.workspaces.root(), QDir(w.temp.path()).filePath(QStringLiteral("korvel_downloads")));
        const QString attempt = w.workspaces.createAttemptFolder(42);
        QCOMPARE(modeOf(w.workspaces.root()), mode_t(0700));
        QCOMPARE(modeOf(attempt), mode_t(0700));
        QVERIFY(QFileInfo(attempt).fileName().startsWith(QLatin1String("42_")));
        QVERIFY(w.workspaces.belongsTo(42, attempt));
        // 4 is a textual prefix of 42, so a match on the leading digits alone, without the
        // underscore, would wrongly accept this folder.
        QVERIFY(!w.workspaces.belongsTo(4, attempt));
        QCOMPARE(w.workspaces.durableWorkspaceFor(42), QDir(w.workspaces.root()).filePath(QStringLiteral("42_work")));
        QCOMPARE(QFileInfo(w.workspaces.worstCaseIsolatedTempDir()).fileName(), QStringLiteral("9999999999999_99999"));
        // A loose mode is tightened again.
        ::chmod(QFile::encodeName(w.workspaces.root()).constData(), 0755);
        w.workspaces.ensureRoot();
        QCOMPARE(modeOf(w.workspaces.root()), mode_t(0700));
    }

    void linkedRootIsRefused() {
        Workspaces w;
        const QString elsewhere = QDir(w.temp.path()).filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Making the link needs a free path, so the root must not have been created before this
        // point.
        QVERIFY(QFile::link(elsewhere, w.workspaces.root()));
        QVERIFY_THROWS_EXCEPTION(YtDlpException, w.workspaces.ensureRoot());
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    void discardStaysInsideTheRoot() {
        Workspaces w;
        const QString attempt = w.workspaces.createAttemptFolder(5);
        writeSizedFile(QDir(attempt).filePath(QStringLiteral("a.mp4.part")), 10);
        // The name begins with the right id, so only the location outside the root can be the
        // reason for the refusal.
        const QString outside = QDir(w.temp.path()).filePath(QStringLiteral("5_outside"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(!waitTask(w.workspaces.discardTempDownload(5, outside)));
        QVERIFY(!waitTask(w.workspaces.discardTempDownload(6, attempt)));
        // The string still begins with the attempt's own path but climbs two levels up, so a plain
        // prefix comparison on the uncleaned path would let it through.
        QVERIFY(!waitTask(w.workspaces.discardTempDownload(5, attempt + QStringLiteral("/../.."))));
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(attempt));
        QVERIFY(waitTask(w.workspaces.discardTempDownload(5, attempt)));
        QVERIFY(!QFileInfo::exists(attempt));
    }

    void cleanupRemovesOnlyOldUnprotectedEntries() {
        Workspaces w;
        const QString old = w.workspaces.createAttemptFolder(1);
        const QString protectedOld = w.workspaces.createAttemptFolder(2);
        const QString fresh = w.workspaces.createAttemptFolder(3);
        const time_t twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 86400;
        const timeval times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
        for (const auto& folder : {old, protectedOld}) {
            QCOMPARE(::utimes(QFile::encodeName(folder).constData(), times), 0);
        }
        // The protected path is passed in upper case and must still shield its folder, so the
        // match ignores case. Of the three folders only `old` is both aged and unprotected, hence
        // a count of 1.
        QCOMPARE(waitTask(w.workspaces.cleanupTempDownloads({protectedOld.toUpper()})), 1);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(protectedOld));
        QVERIFY(QFileInfo::exists(fresh));
    }

    void partialAndIntermediateBytes() {
        Workspaces w;
        const QString attempt = w.workspaces.createAttemptFolder(9);
        writeSizedFile(QDir(attempt).filePath(QStringLiteral("v.mp4.part")), 100);
        writeSizedFile(QDir(attempt).filePath(QStringLiteral("v.mp4.part-Frag3")), 20);
        writeSizedFile(QDir(attempt).filePath(QStringLiteral("v.f137.mp4")), 7);
        writeSizedFile(QDir(attempt).filePath(QStringLiteral("v.mp4")), 1000);
        // The .part file and its fragment count, 100 + 20 = 120; the per-format file and the
        // finished one do not.
        QCOMPARE(YtDlpWorkspaces::partialBytesInDirectory(attempt), qint64(120));
        // The per-format file joins the partials here, 120 + 7 = 127, while the 1000 bytes of the
        // finished v.mp4 stay out.
        QCOMPARE(YtDlpWorkspaces::intermediateBytesInDirectory(attempt), qint64(127));
        // A folder that does not exist counts as empty instead of raising an error.
        QCOMPARE(YtDlpWorkspaces::partialBytesInDirectory(attempt + QStringLiteral("/missing")), qint64(0));
    }
};

KORVEL_TEST_CLASS(YtDlpWorkspacesTest);
#include "tst_ytdlp_workspaces.moc"
