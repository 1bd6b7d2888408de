#pragma once

#include "korvel_session.h"
#include "road_database.h"
#include "support/local_http_server.h"
#include "support/private_bus.h"
#include "virtual_display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// A helper of the road that checks as it goes; the road stops where it failed.
#define ROAD_STEP(call)                                                                                      \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

namespace korvel::test {

class Throttle;

// A clip that ffmpeg makes; empty when it could not.
QByteArray makeClip(const QString& path, int seconds);
// The media duration ffprobe reads, in seconds; negative when it reads none.
double durationOf(const QString& path);
// One line per row, for failure messages.
QString describe(const QList<DownloadRow>& rows);

// What every road of the built application shares: the virtual display, a
// private bus, the local media server, the tools catalog, the person's home
// with the app started in it, the person's hands on the clipboard and keys,
// and what the person finds on the disk and in the database.
class RoadFixture : public QObject {
    Q_OBJECT

protected:
    // Inside the URL field, clear of its border: blank on the setup screen.
    static constexpr QRect urlField{QPoint(300, 118), QSize(380, 44)};
    // The accepting button of a file or folder dialog ("Open", "Save").
    static constexpr QPoint dialogAccept{700, 526};

    std::unique_ptr<VirtualDisplay> m_display;
    std::unique_ptr<PrivateBus> m_bus;
    LocalHttpServer m_server;
    QTemporaryDir m_work;
    QString m_catalog;
    QString m_seed;
    QString m_shots;
    std::unique_ptr<RoadHome> m_home;
    std::unique_ptr<KorvelProcess> m_app;
    // The brand the running app was started as; empty for the build's own.
    QString m_brand;
    // When set, the window's pictures leave out the countdown of a toast,
    // the thin bar along the toast's foot that shrinks for as long as it
    // shows: a person goes on while a toast counts down, so a road that
    // sets this waits for the rest of the window to hold still.
    bool m_toastCountdownAside = false;
    QProcess m_clipboard;

    // The suite's display, bus, catalog and home; the server's routes are
    // the road's own and it starts the server itself. A road whose window
    // grows past the usual screen asks for a larger one.
    void prepareSuite(QSize screen = QSize(VirtualDisplay::width, VirtualDisplay::height));
    // Saves the last picture; a failed road also prints the app's logs.
    void finishRoad();

    // Answers the server's GET requests for the paths matching `pattern` (a
    // regular expression) with the mp4 `body`, its ranges included.
    void serveClip(const std::string& pattern, const QByteArray& body);
    // Makes a clip of `seconds` with ffmpeg and serves it as above; its
    // duration as ffprobe reads it.
    double serveMadeClip(const std::string& pattern, int seconds);

    // --- The app -----------------------------------------------------------

    // `environment`: variables of this start only, beside the session's own.
    void startApp(const QStringList& arguments = {}, const QProcessEnvironment& environment = {});
    // The window has looked the same for a moment: the start-up splash and
    // its fades are over. Meant to be polled by a bounded wait.
    bool screenSettled();
    // The same for any picture: it shows something and every grab of it over
    // the last moment agreed.
    bool pictureSettled(const std::function<QImage()>& picture);
    static bool isPlain(const QImage& image);
    QImage windowPicture() const;
    // A modal question or sheet dims the whole window, the side bar included.
    bool modalShowing() const;
    // A modal dialog shows and its middle, where the dialogs of the app
    // have their fields and messages, holds still: behind the dimmed window
    // a start's link card goes on moving while a dialog (the vault's) asks
    // before the download.
    bool dialogSettled();
    QImage dialogPicture() const;
    // Clicks `at` in a modal dialog and waits until the dialog has changed and settled.
    bool clickInDialog(QPoint at);
    // Clicks `at` in the window and waits until the window has changed and settled.
    bool clickAndSettle(QPoint at);
    // The top of the toast's card when one shows at the window's bottom-right
    // corner, where the app puts it while no dialog is open in a
    // left-to-right language; -1 when none does.
    static int toastTop(const QImage& window);
    // Closes the toast the last action brought, once it shows, by its close
    // button, as a person does who has read it, and waits for the window to
    // settle without it: a toast's countdown runs for six seconds and more,
    // and the window never holds still under it. When none shows within a
    // few seconds (it went before it was seen), the window settles as after
    // any other step.
    void closeToast();
    // Ends the app the way the desktop's session end does.
    void stopApp();
    // A home where Korvel ran once and installed its tools from the
    // catalog, as every later session finds it.
    void useSeasonedHome();
    // The app's stored preferences in the home.
    QString preferencesFile() const;
    // The values the preference file holds, by key; empty while there are none.
    QJsonObject storedValues() const;
    // Sets `changed` among the stored preferences while the app is closed,
    // keeping the others, as the app writes them.
    void storePreferences(const QJsonObject& changed);

    // --- The person's hands ------------------------------------------------

    // The URL on the clipboard, as a copy from a web page leaves it.
    void copyToClipboard(const QString& text);
    QString readClipboard() const;
    // The home screen is up once its URL field shows: on a first start the
    // setup screen comes first, and what a person does there reaches no field.
    void waitForHomeScreen();
    // Ctrl+N brings the home screen with the focus in the URL field; the
    // field's text is replaced by the clipboard's.
    void pasteIntoUrlField(const QString& url);
    // Replaces the focused field's text by the clipboard's, waiting for
    // `shown` after the paste.
    void pasteOverFocusedField(const std::function<bool()>& shown);
    // Pastes `url` and presses Enter, as the person starts every download.
    void startFromUrlField(const QString& url);
    // Hides the window away from the display while `throttle` paces a
    // transfer of `bodySize` bytes, and lets a second's worth of it (or the
    // rest) through before answering: the toolkit takes a focus-out as the
    // window losing the focus only once 100 ms pass without a focus-in, so a
    // download finishing in that gap would still find the window active.
    void hideWindowDuringTransfer(const Throttle& throttle, size_t bodySize);
    // Clicks `at` (window coordinates) and waits for a file or folder dialog
    // to open over the window.
    void openDialogWith(QPoint at, const char* what);
    // In the open file or folder dialog: Ctrl+L opens its path bar, `path`
    // is typed over what it held, and Enter goes there; `untilTaken`: waits
    // for the dialog to take the path.
    void typeIntoDialogPathBar(const QString& path, bool untilTaken = true);

    // --- What the person finds --------------------------------------------

    QList<DownloadRow> rows() const { return readDownloads(m_home->databaseFile()); }
    // Waits, reading the database now and then, until `wanted` holds for
    // the rows; false when the bound passed first.
    bool waitForRows(const std::function<bool(const QList<DownloadRow>&)>& wanted, int bound);
    static std::function<bool(const QList<DownloadRow>&)> rowOf(const QString& url, const QStringList& statuses);
    DownloadRow findRow(const QString& url) const;
    bool waitForStatus(const QString& url, const QStringList& statuses, int bound);
    // The completed file of `url` when it is there and as long as the clip
    // it came from; empty otherwise.
    QString completedFile(const QString& url, double seconds) const;

    void saveShot(const QString& name) const;
    static QString currentRoad();
    // What the app of the current road prints, every start of it appended.
    QString roadLog() const { return m_work.filePath(currentRoad() + QStringLiteral(".log")); }
    // What the app wrote to its own log files in the home so far, every start of it.
    QString appLog() const;
    // Waits until the app's own log holds a match of `line`; false when the bound passed first.
    bool waitForLogLine(const QRegularExpression& line, int bound = 30000);

private:
    // The picture the polls have agreed on, and since when.
    QImage m_steadyPicture;
    QElapsedTimer m_steadySince;
};

} // namespace korvel::test
