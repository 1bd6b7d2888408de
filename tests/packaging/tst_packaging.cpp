#include "core/config/brand_config.h"
#include "core/platform/desktop/uri_scheme_registration.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

// A tool's exit code, or -1 when it did not end within the bound; what it
// printed goes to `output`.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and link below `root`, relative to it.
QStringList filesBelow(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The [Desktop Entry] group's keys and values.
QMap<QString, QString> desktopKeys(const QString& text) {
    QMap<QString, QString> keys;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

// The application installed by `cmake --install` and packaged by CPack, as a
// person's system sees it.
class PackagingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_prefix;
    QString m_id;
    QString m_brand;

    QStringList expectedFiles() const {
        QStringList files{QStringLiteral("bin/korvel"),
                          QStringLiteral("libexec/%1/korvel").arg(m_brand),
                          QStringLiteral("libexec/%1/korvel-supervisor").arg(m_brand),
                          QStringLiteral("libexec/%1/libkorvel_native.so").arg(m_brand),
                          QStringLiteral("libexec/%1/libkorvel_web_engine.so").arg(m_brand),
                          QStringLiteral("libexec/%1/version.json").arg(m_brand),
                          QStringLiteral("share/applications/%1.desktop").arg(m_id),
                          QStringLiteral("share/doc/%1/changelog.gz").arg(m_brand),
                          QStringLiteral("share/doc/%1/copyright").arg(m_brand),
                          QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(m_id),
                          QStringLiteral("share/man/man1/korvel.1.gz"),
                          QStringLiteral("share/metainfo/%1.metainfo.xml").arg(m_id)};
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
            files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(m_id);
        files.sort();
        return files;
    }

    // Starts the installed program on the offscreen platform in the fresh
    // home `home`, the way a person's first start goes, and waits for its
    // first frame (the link handler it registers then); ends it after.
    void startInstalled(const QString& program, const QStringList& dataDirs, const QString& home) {
        for (const char* folder : {".local/share", ".config", ".cache", "run", "catalog"})
            QDir().mkpath(QDir(home).filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(QDir(home).filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs.join(QLatin1Char(':')));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing leaves the machine: an empty tools catalog, closed ports for the servers.
        environment.insert(QStringLiteral("KORVEL_TOOLS_CATALOG"), home + QStringLiteral("/catalog"));
        environment.insert(QStringLiteral("KORVEL_BACKEND_ORIGIN"), QStringLiteral("https://127.0.0.1:9"));
        environment.insert(QStringLiteral("KORVEL_RELEASE_SERVER"), QStringLiteral("https://127.0.0.1:9"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setWorkingDirectory(home);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program, {});
        QVERIFY2(app.waitForStarted(), qPrintable(program));
        const QString handlers = home + QStringLiteral("/.config/mimeapps.list");
        const bool framed = QTest::qWaitFor(
            [&] { return app.state() == QProcess::NotRunning || QFile::exists(handlers); }, 120000);
        const bool running = app.state() == QProcess::Running;
        app.terminate();
        if (!app.waitForFinished(30000)) {
            app.kill();
            app.waitForFinished();
        }
        QVERIFY2(framed && running, qPrintable(QString::fromUtf8(app.readAll().right(4000))));
    }

    // The logs the app wrote under its support folder.
    static QByteArray logsIn(const QString& home) {
        QByteArray all;
        QDirIterator it(home + QStringLiteral("/.local/share"), {QStringLiteral("*.log")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all += readAll(it.next());
        return all;
    }

private Q_SLOTS:
    void initTestCase() {
        BrandConfig::init();
        m_id = BrandConfig::current().applicationId();
        m_brand = BrandConfig::current().id();
        m_prefix = m_dir.filePath(QStringLiteral("prefix"));
        QString output;
        QCOMPARE(run(qEnvironmentVariable("KORVEL_CMAKE"),
                     {QStringLiteral("--install"), qEnvironmentVariable("KORVEL_BUILD_DIR"),
                      QStringLiteral("--prefix"), m_prefix},
                     &output),
                 0);
    }

    // Every file in its place, and nothing else: the program with its
    // engine, supervisor and version record in the private library folder,
    // a link to it on the PATH, and the desktop's files.
    void installedFilesLieInPlace() {
        QCOMPARE(filesBelow(m_prefix), expectedFiles());
        const QFileInfo link(m_prefix + QStringLiteral("/bin/korvel"));
        QVERIFY(link.isSymLink());
        QCOMPARE(link.symLinkTarget(), m_prefix + QStringLiteral("/libexec/%1/korvel").arg(m_brand));
        QVERIFY(QFileInfo(link.symLinkTarget()).isExecutable());
        QVERIFY(readAll(m_prefix + QStringLiteral("/libexec/%1/version.json").arg(m_brand))
                    .contains("\"version\""));
    }

    // The installed entry and the one the app writes at start carry the same
    // keys; only Exec differs (the PATH's "korvel" against an absolute path).
    // Both validate, and so does the metainfo.
    void desktopMetadataValidatesAndAgrees() {
        const QString installed = m_prefix + QStringLiteral("/share/applications/%1.desktop").arg(m_id);
        const BrandConfig& brand = BrandConfig::current();
        const UriSchemeRegistration registration{
            m_id, brand.displayName(), brand.uriScheme(),
            QStringLiteral("/home/someone/Apps/korvel/libexec/korvel/korvel")};
        const QString writtenPath = m_dir.filePath(m_id + QStringLiteral(".desktop"));
        QFile written(writtenPath);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(desktopEntry(registration).toUtf8());
        written.close();

        QMap<QString, QString> mine = desktopKeys(desktopEntry(registration));
        QMap<QString, QString> theirs = desktopKeys(QString::fromUtf8(readAll(installed)));
        QCOMPARE(mine.take(QStringLiteral("Exec")), desktopExecLine(registration.executable));
        QCOMPARE(theirs.take(QStringLiteral("Exec")), QStringLiteral("korvel %u"));
        QCOMPARE(theirs, mine);

        QString output;
        QVERIFY2(run(QStringLiteral("desktop-file-validate"), {installed, writtenPath}, &output) == 0 &&
                     output.isEmpty(),
                 qPrintable(output));
        QVERIFY2(run(QStringLiteral("appstreamcli"),
                     {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                      m_prefix + QStringLiteral("/share/metainfo/%1.metainfo.xml").arg(m_id)},
                     &output) == 0,
                 qPrintable(output));
        QVERIFY2(
            run(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("zcat '%1' | groff -man -Tutf8 -ww -z")
                                           .arg(m_prefix + QStringLiteral("/share/man/man1/korvel.1.gz"))},
                &output) == 0 &&
                output.isEmpty(),
            qPrintable(output));
    }

    // What ships carries the hardening Debian gives a released program:
    // position-independent, stack-protected, fortified libc calls, read-only
    // relocations bound at load. Control-flow protection is not among
    // Debian 12's defaults, so it is not asked for.
    void shippedFilesAreHardened() {
        if (qEnvironmentVariableIsEmpty("KORVEL_HARDENED_BUILD"))
            QSKIP("a sanitized build never ships and is not hardened");
        QStringList shipped;
        for (const char* name : {"korvel", "korvel-supervisor", "libkorvel_native.so", "libkorvel_web_engine.so"})
            shipped << QStringLiteral("%1/libexec/%2/%3").arg(m_prefix, m_brand, QString::fromLatin1(name));
        QString output;
        const int checked = run(QStringLiteral("hardening-check"),
                                QStringList{QStringLiteral("--nocfprotection"), QStringLiteral("--verbose")} + shipped,
                                &output);
        QVERIFY2(checked == 0, qPrintable(output));
    }

    // The installed program runs from its prefix: its engine library loads
    // and its views show. Its prefix is not one the desktop reads, so it
    // registers its own desktop entry.
    void installedProgramStarts() {
        const QString home = m_dir.filePath(QStringLiteral("home-prefix"));
        startInstalled(m_prefix + QStringLiteral("/bin/korvel"), {QStringLiteral("/usr/share")}, home);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!logsIn(home).contains("engine bridge failed"), logsIn(home).constData());
        const QByteArray entry =
            readAll(home + QStringLiteral("/.local/share/applications/%1.desktop").arg(m_id));
        QVERIFY2(
            entry.contains("Exec=\"" + m_prefix.toUtf8() + "/libexec/" + m_brand.toUtf8() + "/korvel\" %u"),
            entry.constData());
    }

    // The Debian package holds the same files under /usr and depends on what
    // the program runs with; unpacked into a scratch root it starts, and as
    // an installed package it leaves the desktop entry to the system's.
    // Lintian finds no error and no warning.
    void debianPackage() {
        const QString packages = m_dir.filePath(QStringLiteral("packages"));
        QString output;
        QVERIFY2(
            run(qEnvironmentVariable("KORVEL_CPACK"),
                {QStringLiteral("--config"),
                 QDir(qEnvironmentVariable("KORVEL_BUILD_DIR")).filePath(QStringLiteral("CPackConfig.cmake")),
                 QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages},
                &output) == 0,
            qPrintable(output));
        const QStringList debs = QDir(packages).entryList({QStringLiteral("*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = QDir(packages).filePath(debs.first());

        QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")},
                    &output) == 0);
        for (const char* needed :
             {"ffmpeg", "yt-dlp", "qml6-module-qtquick-controls", "libqt6core6", "libc6"})
            QVERIFY2(output.contains(QLatin1String(needed)), qPrintable(output));

        const QString root = m_dir.filePath(QStringLiteral("scratch-root"));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}), 0);
        QCOMPARE(filesBelow(root + QStringLiteral("/usr")), expectedFiles());

        const QString home = m_dir.filePath(QStringLiteral("home-package"));
        startInstalled(root + QStringLiteral("/usr/bin/korvel"), {root + QStringLiteral("/usr/share")}, home);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!logsIn(home).contains("engine bridge failed"), logsIn(home).constData());
        QVERIFY(!QFile::exists(home + QStringLiteral("/.local/share/applications/%1.desktop").arg(m_id)));
        QVERIFY(
            readAll(home + QStringLiteral("/.config/mimeapps.list")).contains(m_id.toUtf8() + ".desktop"));

        const int lintian = run(QStringLiteral("lintian"),
                                {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb}, &output);
        QVERIFY2(lintian == 0, qPrintable(output));
    }
};
KORVEL_TEST_CLASS(PackagingTest);

#include "tst_packaging.moc"
