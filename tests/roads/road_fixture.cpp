#include "road_fixture.h"

#include "picture_motion.h"
#include "sanitizer_report.h"
#include "support/throttled_route.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <httplib.h>

namespace korvel::test {

// A clip that ffmpeg makes; empty when it could not.
QByteArray makeClip(const QString& path, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel",
                                            "error",        "-y",
                                            "-f",           "lavfi",
                                            "-i",           "testsrc=size=160x120:rate=15",
                                            "-f",           "lavfi",
                                            "-i",           "sine=frequency=440",
                                            "-t",           QString::number(seconds),
                                            "-c:v",         "libx264",
                                            "-pix_fmt",     "yuv420p",
                                            "-c:a",         "aac",
                                            "-shortest",    path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The media duration ffprobe reads, in seconds; negative when it reads none.
double durationOf(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of",
                                              "default=noprint_wrappers=1:nokey=1", path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

namespace {

// A script of the tree, bounded: its exit code, or -1.
int runScript(const QString& script, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QDir(qEnvironmentVariable("KORVEL_SOURCE_DIR")).filePath(script), arguments);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A copy of `from` at `to`, replacing what was there.
void keepFile(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::copy(from, to);
}

} // namespace

QString describe(const QList<DownloadRow>& rows) {
    QStringList lines;
    for (const DownloadRow& row : rows)
        lines << QStringLiteral("#%1 %2 %3 %4/%5 (%6 bytes) %7")
                     .arg(QString::number(row.id), row.status, row.url, row.savePath, row.filename,
                          QString::number(row.downloadedBytes), row.errorMessage);
    return lines.isEmpty() ? QStringLiteral("(no rows)") : lines.join(QLatin1Char('\n'));
}

void RoadFixture::serveClip(const std::string& pattern, const QByteArray& body) {
    const auto content = std::make_shared<const std::string>(body.toStdString());
    m_server.server().Get(pattern, [content](const httplib::Request& request, httplib::Response& response) {
        clampRangesToBody(request, content->size());
        response.set_content(*content, "video/mp4");
    });
}

double RoadFixture::serveMadeClip(const std::string& pattern, int seconds) {
    const QString path = m_work.filePath(QStringLiteral("clip.mp4"));
    const QByteArray clip = makeClip(path, seconds);
    [&] { QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip"); }();
    serveClip(pattern, clip);
    return durationOf(path);
}

void RoadFixture::startApp(const QStringList& arguments, const QProcessEnvironment& environment) {
    m_app = std::make_unique<KorvelProcess>(*m_home, *m_display, m_bus->address(), m_catalog, roadLog());
    m_brand = environment.value(QStringLiteral("KORVEL_TEST_BRAND"));
    for (const QString& name : environment.keys())
        m_app->setEnvironment(name, environment.value(name));
    QVERIFY2(m_app->start(arguments),
             qPrintable(QStringLiteral("no main window came:\n") + m_app->logTail()));
    // The home screen takes keys once its first frame is up and the URL field listens.
    QVERIFY2(QTest::qWaitFor([&] { return !m_app->running() || screenSettled(); }, roadBound(60000)),
             "the window never drew a steady frame");
    QVERIFY2(m_app->running(), qPrintable(m_app->logTail()));
}

bool RoadFixture::screenSettled() {
    return pictureSettled([this] { return windowPicture(); });
}

bool RoadFixture::clickAndSettle(QPoint at) {
    const QImage before = windowPicture();
    m_display->click(m_app->at(at.x(), at.y()));
    return QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000));
}

namespace {

// The toast's card, as the toast host lays it out: 420 px wide, 16 px in
// from the window's right and bottom edges, its close button 28 px square
// at the end of its row, 8 px in from the card's edge.
constexpr int toastWidth = 420;
constexpr int toastMargin = 16;
constexpr int toastCloseFromRight = 8 + 14;

int chroma(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

} // namespace

int RoadFixture::toastTop(const QImage& window) {
    if (window.isNull() || window.width() < toastWidth + toastMargin || window.height() < 100)
        return -1;
    // The card's accent stripe runs down its start edge beside its plain
    // face, from its top to the countdown along its bottom; a picture behind
    // the corner (a video's bright bars) is coloured on both columns.
    const int left = window.width() - toastMargin - toastWidth;
    const int stripe = left + 2;
    const int face = left + 8;
    const int bottom = window.height() - toastMargin - 4;
    int y = bottom;
    while (y > 0 && chroma(window.pixel(stripe, y)) > 80 && chroma(window.pixel(face, y)) < 40)
        --y;
    // A card of one line is 48 px high.
    return bottom - y >= 40 ? y : -1;
}

void RoadFixture::closeToast() {
    int top = -1;
    const bool shown = QTest::qWaitFor([&] { return (top = toastTop(windowPicture())) >= 0; }, roadBound(5000));
    if (shown) {
        // The close button stands in the middle of the card's row, which
        // keeps 6 px above it and the 2 px countdown and 6 px below.
        const QSize window = m_app->frame().size();
        const int cardBottom = window.height() - toastMargin;
        m_display->click(m_app->at(window.width() - toastMargin - toastCloseFromRight,
                                   top + 6 + (cardBottom - top - 14) / 2));
    }
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QImage now = windowPicture();
                     return toastTop(now) < 0 && pictureSettled([&] { return now; });
                 },
                 roadBound(15000)),
             shown ? "the toast's close button left it showing" : "the window never settled");
}

bool RoadFixture::pictureSettled(const std::function<QImage()>& picture) {
    // How long a picture must stay the same to count as steady: longer than
    // the gap between two frames of any fade the app draws.
    constexpr qint64 steadyForMs = 200;
    const QImage now = picture();
    if (now.isNull() || isPlain(now) || !sameButForCaret(now, m_steadyPicture)) {
        m_steadyPicture = now;
        m_steadySince.start();
        return false;
    }
    return m_steadySince.elapsed() >= steadyForMs;
}

bool RoadFixture::isPlain(const QImage& image) {
    // Every pixel counts: a line of text in a field covers a few rows only,
    // and a sparse sample could miss it whole.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return true;
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (row[x] != first)
                return false;
    }
    return true;
}

QImage RoadFixture::windowPicture() const {
    const QImage screen = m_display->grab();
    if (screen.isNull() || !m_app)
        return screen;
    QImage window = screen.copy(m_app->frame());
    if (m_toastCountdownAside && window.height() > 18) {
        // The toast stands 16 px clear of the window's bottom corners, its
        // 2 px countdown at its foot.
        QPainter painter(&window);
        painter.fillRect(QRect(0, window.height() - 18, window.width(), 2), Qt::black);
    }
    return window;
}

bool RoadFixture::modalShowing() const {
    const QImage picture = windowPicture();
    if (picture.isNull())
        return false;
    // A dialog darkens the window behind it to half. Dunvale's rail is navy
    // (6, 26, 71) in both themes; the other brands' side bars are light.
    const QRgb quiet = picture.pixel(150, picture.height() - 230);
    if (m_brand == QLatin1String("dunvale"))
        return qBlue(quiet) < 53;
    return qGray(quiet) < 200;
}

bool RoadFixture::dialogSettled() {
    return modalShowing() && pictureSettled([this] { return dialogPicture(); });
}

QImage RoadFixture::dialogPicture() const {
    const QImage picture = windowPicture();
    const QPoint middle = picture.rect().center();
    return picture.copy(QRect(middle.x() - 180, middle.y() - 150, 360, 300));
}

bool RoadFixture::clickInDialog(QPoint at) {
    const QImage before = dialogPicture();
    m_display->click(m_app->at(at.x(), at.y()));
    return QTest::qWaitFor([&] { return dialogPicture() != before && dialogSettled(); }, roadBound(15000));
}

void RoadFixture::stopApp() {
    if (!m_app || !m_app->running())
        return;
    m_app->signal(SIGTERM);
    QVERIFY2(m_app->waitForExit(roadBound(30000)), "the app did not end on SIGTERM");
}

void RoadFixture::copyToClipboard(const QString& text) {
    if (m_clipboard.state() != QProcess::NotRunning) {
        m_clipboard.kill();
        m_clipboard.waitForFinished();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display->name());
    m_clipboard.setProcessEnvironment(environment);
    // In the foreground, xclip serves the selection until another client takes it.
    m_clipboard.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                QStringLiteral("clipboard"), QStringLiteral("-i")});
    QVERIFY(m_clipboard.waitForStarted());
    m_clipboard.write(text.toUtf8());
    m_clipboard.closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(readClipboard(), text, roadBound(10000));
}

QString RoadFixture::readClipboard() const {
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display->name());
    reader.setProcessEnvironment(environment);
    reader.start(QStringLiteral("xclip"),
                 {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!reader.waitForFinished(10000)) {
        reader.kill();
        reader.waitForFinished();
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

void RoadFixture::waitForHomeScreen() {
    QVERIFY2(QTest::qWaitFor([&] { return !isPlain(windowPicture().copy(urlField)); }, roadBound(120000)),
             qPrintable(QStringLiteral("the URL field never showed in the window at %1,%2 %3x%4")
                            .arg(m_app->frame().x())
                            .arg(m_app->frame().y())
                            .arg(m_app->frame().width())
                            .arg(m_app->frame().height())));
}

void RoadFixture::pasteIntoUrlField(const QString& url) {
    ROAD_STEP(waitForHomeScreen());
    copyToClipboard(url);
    const QImage before = windowPicture().copy(urlField);
    m_display->key(QStringLiteral("ctrl+n"));
    // The field takes keys once the home screen it brings has settled; a
    // slow build is still moving the focus when the next keys arrive.
    if (!QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)))
        qWarning("the home screen kept moving after Ctrl+N");
    // The person presses on once the link shows in the field: Enter on
    // an empty field opens the browser instead. Only the field must hold
    // still: a row below may go on moving (a thumbnail loading) for as long
    // as its download waits.
    const auto field = [this] { return windowPicture().copy(urlField); };
    ROAD_STEP(pasteOverFocusedField([&] { return field() != before && pictureSettled(field); }));
}

void RoadFixture::pasteOverFocusedField(const std::function<bool()>& shown) {
    // The app picks a copied link up into an empty field by itself, after
    // reading the clipboard; on a slow build that can land between the
    // select-all and the paste, and the field then holds the link twice.
    // Once the field holds anything the pick-up leaves it alone, so a
    // second select-all and paste always leaves the link there once.
    for (int pass = 0; pass < 2; ++pass) {
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->key(QStringLiteral("ctrl+v"));
        QVERIFY2(QTest::qWaitFor(shown, roadBound(10000)), "the pasted text never showed in the field");
    }
}

void RoadFixture::startFromUrlField(const QString& url) {
    ROAD_STEP(pasteIntoUrlField(url));
    m_display->key(QStringLiteral("Return"));
    // The row is written once yt-dlp has read the link, which a busy machine
    // can stretch well past half a minute.
    QVERIFY2(waitForRows(rowOf(url, {}), roadBound(90000)), "Enter after the paste started nothing");
}

void RoadFixture::hideWindowDuringTransfer(const Throttle& throttle, size_t bodySize) {
    m_display->xdotool({QStringLiteral("windowunmap"), QString::number(m_app->window())});
    const size_t through = std::min(throttle.bytesSent.load() + throttle.rate(), bodySize);
    QVERIFY2(QTest::qWaitFor([&] { return throttle.bytesSent.load() >= through; }, roadBound(60000)),
             "the transfer stopped while the window was hidden");
}

void RoadFixture::openDialogWith(QPoint at, const char* what) {
    // The dialog is up once its title covers the gap below the window's
    // top; the clicked control's own hover and tooltip, and a list that
    // fills in late, change other parts of the window.
    const QRect title(QPoint(420, 176), QSize(320, 24));
    const QImage before = windowPicture().copy(title);
    m_display->click(m_app->at(at.x(), at.y()));
    QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(title) != before && screenSettled(); },
                             roadBound(30000)),
             qPrintable(QStringLiteral("no dialog opened for ") + QLatin1String(what)));
}

void RoadFixture::typeIntoDialogPathBar(const QString& path, bool untilTaken) {
    // Each key waits for the path bar to answer the one before, as a
    // person watches it: keys typed before its editor opens reach the list.
    const QRect pathBar(QPoint(340, 212), QSize(500, 32));
    const auto barChangesFrom = [&](const QImage& was) {
        return QTest::qWaitFor([&] { return windowPicture().copy(pathBar) != was && screenSettled(); },
                               roadBound(10000));
    };
    QImage bar = windowPicture().copy(pathBar);
    m_display->key(QStringLiteral("ctrl+l"));
    QVERIFY2(barChangesFrom(bar), "the path bar took no typing");
    bar = windowPicture().copy(pathBar);
    m_display->key(QStringLiteral("ctrl+a"));
    m_display->type(path);
    QVERIFY2(barChangesFrom(bar), "the typed path never showed");
    bar = windowPicture().copy(pathBar);
    m_display->key(QStringLiteral("Return"));
    if (untilTaken)
        QVERIFY2(barChangesFrom(bar), "the dialog did not take the typed path");
}

bool RoadFixture::waitForRows(const std::function<bool(const QList<DownloadRow>&)>& wanted, int bound) {
    bool met = false;
    // What the rows show is the answer, also when the app ended first.
    static_cast<void>(QTest::qWaitFor([&] { return (met = wanted(rows())) || (m_app && !m_app->running()); }, bound));
    return met;
}

DownloadRow RoadFixture::findRow(const QString& url) const {
    for (const DownloadRow& row : rows())
        if (row.url == url)
            return row;
    return {};
}

bool RoadFixture::waitForStatus(const QString& url, const QStringList& statuses, int bound) {
    if (waitForRows(rowOf(url, statuses), bound))
        return true;
    qWarning("no row of %s became %s:\n%s", qPrintable(url), qPrintable(statuses.join(QLatin1Char('/'))),
             qPrintable(describe(rows())));
    return false;
}

QString RoadFixture::completedFile(const QString& url, double seconds) const {
    const DownloadRow row = findRow(url);
    const QString file = QDir(row.savePath).filePath(row.filename);
    const double duration = QFileInfo::exists(file) ? durationOf(file) : -1;
    if (qAbs(duration - seconds) <= 0.5)
        return file;
    qWarning("the row of %s names %s, lasting %g s, not %g s", qPrintable(url), qPrintable(file),
             duration, seconds);
    return {};
}

void RoadFixture::saveShot(const QString& name) const {
    const QImage screen = m_display ? m_display->grab() : QImage();
    if (!screen.isNull())
        screen.save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
}

QString RoadFixture::currentRoad() {
    return QString::fromLatin1(QTest::currentTestFunction() ? QTest::currentTestFunction() : "suite");
}

void RoadFixture::useSeasonedHome() {
    if (m_seed.isEmpty()) {
        m_home->reset();
        startApp();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QString bin =
                             QDir(m_home->supportFolder()).filePath(QStringLiteral("bin"));
                         return QFile::exists(bin + QStringLiteral("/yt-dlp.version.json")) &&
                                QFile::exists(bin + QStringLiteral("/ffmpeg.version.json"));
                     },
                     roadBound(120000)),
                 "the first start installed no tools from the catalog");
        // The setup is over only once the home screen shows; stopped
        // before, the home would lack the tools still being installed.
        ROAD_STEP(waitForHomeScreen());
        stopApp();
        m_home->saveTo(m_work.filePath(QStringLiteral("seasoned-home")));
        m_seed = m_work.filePath(QStringLiteral("seasoned-home"));
    }
    m_home->restoreFrom(m_seed);
}

QString RoadFixture::preferencesFile() const {
    return QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json"));
}

QJsonObject RoadFixture::storedValues() const {
    QFile preferences(preferencesFile());
    if (!preferences.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(preferences.readAll()).object().value(QStringLiteral("values")).toObject();
}

QString RoadFixture::appLog() const {
    QString text;
    const QDir logs(QDir(m_home->supportFolder()).filePath(QStringLiteral("logs")));
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

bool RoadFixture::waitForLogLine(const QRegularExpression& line, int bound) {
    return QTest::qWaitFor([&] { return line.match(appLog()).hasMatch(); }, roadBound(bound));
}

void RoadFixture::storePreferences(const QJsonObject& changed) {
    QFile preferences(preferencesFile());
    QJsonObject root;
    if (preferences.open(QIODevice::ReadOnly))
        root = QJsonDocument::fromJson(preferences.readAll()).object();
    preferences.close();
    QJsonObject values = root.value(QStringLiteral("values")).toObject();
    for (auto it = changed.begin(); it != changed.end(); ++it)
        values.insert(it.key(), it.value());
    root.insert(QStringLiteral("values"), values);
    if (!root.contains(QStringLiteral("version")))
        root.insert(QStringLiteral("version"), 1);
    QVERIFY(preferences.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(preferences.write(QJsonDocument(root).toJson()) > 0);
}

std::function<bool(const QList<DownloadRow>&)> RoadFixture::rowOf(const QString& url, const QStringList& statuses) {
    return [url, statuses](const QList<DownloadRow>& rows) {
        return std::any_of(rows.cbegin(), rows.cend(), [&](const DownloadRow& row) {
            return row.url == url && (statuses.isEmpty() || statuses.contains(row.status));
        });
    };
}

void RoadFixture::prepareSuite(QSize screen) {
    const QString app = qEnvironmentVariable("KORVEL_ROAD_APP");
    QVERIFY2(QFileInfo(app).isExecutable(), qPrintable(QStringLiteral("no app at KORVEL_ROAD_APP: ") + app));
    m_shots = qEnvironmentVariable("KORVEL_ROAD_SHOTS");
    QVERIFY2(!m_shots.isEmpty() && QDir().mkpath(m_shots), "KORVEL_ROAD_SHOTS names no folder");
    qInfo("road screenshots: %s", qPrintable(m_shots));

    m_display = std::make_unique<VirtualDisplay>(screen);
    QVERIFY2(!m_display->name().isEmpty(), qPrintable(m_display->failure()));
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_bus->address().isEmpty(), "no private D-Bus daemon");

    // The catalog `make run` offers, deno included when it can be had.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tools = QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(QStringLiteral("../setup-tools"));
    if (runScript(QStringLiteral("scripts/install-deno"), {tools}, environment) != 0)
        qWarning("no deno for the catalog; the roads run without it");
    environment.insert(QStringLiteral("KORVEL_DENO"), QDir(tools).absoluteFilePath(QStringLiteral("deno")));
    m_catalog = m_work.filePath(QStringLiteral("catalog"));
    QCOMPARE(runScript(QStringLiteral("scripts/make-tool-catalog"), {m_catalog}, environment), 0);

    m_home = std::make_unique<RoadHome>(m_work.filePath(QStringLiteral("home")));
}

void RoadFixture::finishRoad() {
    const QString road = currentRoad();
    saveShot(road + QStringLiteral("-last"));
    if (QTest::currentTestFailed()) {
        // A failed row of a table keeps its picture: the next row's would replace it.
        QString failed = road + QStringLiteral("-failed");
        if (const char* tag = QTest::currentDataTag())
            failed += QLatin1Char('-') + QString::fromUtf8(tag).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        saveShot(failed);
        qWarning("%s: the screen when it failed is in %s/%s.png", qPrintable(road), qPrintable(m_shots), qPrintable(failed));
        if (m_app) {
            qWarning("the app (%lld) is %s (%s in /proc), the display server (%lld) %s; on the screen: %s",
                     m_app->pid(), qPrintable(m_app->describeState()),
                     qPrintable(processStateOf(m_app->pid())), m_display->serverPid(),
                     qPrintable(m_display->describeServer()), qPrintable(m_display->describeScreen()));
            qWarning("%s", qPrintable(m_app->logTail()));
        }
        // Everything the app printed and logged stays beside the picture:
        // the road's own copies go with the road.
        keepFile(roadLog(), QDir(m_shots).filePath(failed + QStringLiteral("-output.log")));
        QFile kept(QDir(m_shots).filePath(failed + QStringLiteral("-app.log")));
        if (kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
            kept.write(appLog().toUtf8());
        qWarning("what the app printed and logged is kept beside it, %s-output.log and %s-app.log",
                 qPrintable(failed), qPrintable(failed));
        // The app's own log holds its warnings: a dropped or refused press says why there.
        const QDir logs(QDir(m_home->supportFolder()).filePath(QStringLiteral("logs")));
        for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile log(logs.filePath(name));
            if (log.open(QIODevice::ReadOnly))
                qWarning("%s:\n%s", qPrintable(name), log.readAll().right(4000).constData());
        }
    }
    // The app ends as a session end ends it, so that what a sanitized
    // build finds on the way out (a bad access, undefined behaviour) is
    // in the road's log with the rest of the run.
    stopApp();
    m_app.reset();
    if (m_clipboard.state() != QProcess::NotRunning) {
        m_clipboard.kill();
        m_clipboard.waitForFinished();
    }
    QStringList logs{roadLog()};
    const QDir reports(m_home->reportsFolder());
    for (const QString& name : reports.entryList(QDir::Files))
        logs << reports.filePath(name);
    const QString report = sanitizerReportIn(logs);
    // The next road, or the next row of a table, answers for its own run only.
    for (const QString& log : logs)
        QFile::remove(log);
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

} // namespace korvel::test
