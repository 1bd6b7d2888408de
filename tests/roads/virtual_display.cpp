/*
 * Starts an Xvfb server for the suite and drives it from outside with short runs of xdotool,
 * xmodmap and xwd. The constructor learns the display's number from the server and keeps it in
 * m_name, which run() hands to each tool as DISPLAY. When the server does not come up, m_name
 * stays empty and m_failure says why, so a caller has to look at these before using the rest.
 * Failed tool runs raise no error: they come back as empty text, which the methods above turn into
 * an empty list, an empty rectangle or a null picture.
 */
#include "virtual_display.h"

#include "korvel_session.h"
#include "support/ends_with_test.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace korvel::test {

namespace {

// xdotool and xwd answer at once; a run that takes longer is stuck.
constexpr int toolBoundMs = 20000;

// Runs one tool to its end and gives its trimmed output. A tool that cannot start, overruns the
// bound, crashes or exits with a code other than 0 gives an empty string and leaves `output`
// untouched. DISPLAY is set for the child alone, so the test's own environment keeps its value.
QString run(const QString& program, const QStringList& arguments, const QString& display,
            QByteArray* output = nullptr) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(toolBoundMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // Ends a run that overran the bound, and waits for it so that the QProcess is not
        // destroyed while its child still runs.
        process.kill();
        process.waitForFinished();
        return {};
    }
    // `output` gets the raw bytes, since decoding and trimming would damage a binary dump.
    const QByteArray bytes = process.readAllStandardOutput();
    if (output)
        *output = bytes;
    return QString::fromUtf8(bytes).trimmed();
}

// The XWD dump of a true-colour screen: a header of big-endian words, the
// window's name, the colour map, then the rows.
QImage fromXwd(const QByteArray& dump) {
    // The fixed header is 25 words of 4 bytes; the words read below reach up to index 19, so they
    // lie inside it.
    if (dump.size() < 100)
        return {};
    const auto word = [&](int index) { return qFromBigEndian<quint32>(dump.constData() + 4 * index); };
    const quint32 headerSize = word(0);
    const int width = int(word(4));
    const int height = int(word(5));
    const bool leastFirst = word(7) == 0;
    const int bytesPerPixel = int(word(11)) / 8;
    const int stride = int(word(12));
    const quint32 colours = word(19);
    // The header size already counts the window's name, and each colour map entry takes 12 bytes:
    // a header of 107 bytes and 256 colours put the first row at 107 + 3072 = 3179.
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    // Rows are found by the stride, which may be wider than the pixels. A dump shorter than all
    // its rows is refused, as the loop would read past its end.
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || dump.size() < start + qsizetype(stride) * height)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(dump.constData() + start + qsizetype(stride) * y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + x * bytesPerPixel;
            // With the least significant byte first, a pixel lies as blue, green, red. Otherwise
            // red, green and blue are its last three bytes, which skips the unused first byte of a
            // 4-byte pixel.
            out[x] = leastFirst ? qRgb(p[2], p[1], p[0])
                                : qRgb(p[bytesPerPixel - 3], p[bytesPerPixel - 2], p[bytesPerPixel - 1]);
        }
    }
    return image;
}

} // namespace

VirtualDisplay::VirtualDisplay(QSize screen) {
    // The server picks a free display and writes its number on standard output.
    // It picks by binding the display's sockets, and the abstract one can be
    // held by one server only, so servers started at once, by road programs
    // running side by side, each get a number of their own; no lock file in
    // /tmp takes part.
    // It never resets: by default it resets when its last client leaves, and
    // drops unanswered whoever connects meanwhile, as an app started right
    // after the last one ended does.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    endWithTheTest(m_server);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server.waitForStarted()) {
        m_failure = QStringLiteral("Xvfb could not start (scripts/install-deps installs it)");
        return;
    }
    // Waits for a whole line, so that a number arriving in two pieces is not cut short. The 30
    // seconds bound each wait; the loop also ends when the server exits, and the number is then
    // empty.
    while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {
    }
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    if (number.isEmpty()) {
        m_failure =
            QStringLiteral("Xvfb named no display: ") + QString::fromUtf8(m_server.readAllStandardError());
        return;
    }
    m_name = QLatin1Char(':') + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

// Reading the error output empties it, so a second call shows only what was printed since. At most
// the last 2000 bytes are shown.
QString VirtualDisplay::describeServer() {
    QString state = describeProcessState(m_server);
    const QByteArray printed = m_server.readAllStandardError().trimmed();
    if (!printed.isEmpty())
        state += QStringLiteral(", after printing:\n") + QString::fromLocal8Bit(printed.right(2000));
    return state;
}

QString VirtualDisplay::xdotool(const QStringList& arguments) const {
    return run(QStringLiteral("xdotool"), arguments, m_name);
}

void VirtualDisplay::key(const QString& chord) const {
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord});
}

void VirtualDisplay::type(const QString& text) const {
    // Goes by code points, so a character outside the basic plane gets one key and not one for
    // each surrogate half. ASCII is left to the keymap, and m_keyed keeps a character from taking
    // a second spare key.
    for (const char32_t character : text.toUcs4()) {
        if (character < 0x80 || m_keyed.contains(character))
            continue;
        // Four digits are the least, not the most: é gives U00E9, and the code point 1F600 gives
        // U1F600.
        const QString keysym = QStringLiteral("U%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
        run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode any = ") + keysym}, m_name);
        m_keyed.insert(character);
    }
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
}

void VirtualDisplay::click(QPoint at, int button) const {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QString::number(button)});
}

void VirtualDisplay::dragInSteps(QPoint from, QPoint to, int stepPx) const {
    moveTo(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    const QPoint way = to - from;
    // Rounds up, so that no step is longer than stepPx on either axis, save for rounding to whole
    // pixels: a way of 50,20 in steps of 20 takes (50 + 19) / 20 = 3 moves. stepPx must be above
    // 0, and a way of no length still makes one move.
    const int steps = std::max(1, (std::max(qAbs(way.x()), qAbs(way.y())) + stepPx - 1) / stepPx);
    for (int step = 1; step <= steps; ++step) {
        // Multiplies before dividing, so rounding does not add up and the last step lands exactly
        // on `to`: for the way 50,20 the offsets are 17,7, then 33,13, then 50,20.
        moveTo(from + way * step / steps);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void VirtualDisplay::moveTo(QPoint at) const {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())});
}

QList<qulonglong> VirtualDisplay::windowsOf(qint64 pid) const {
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(pid)});
    QList<qulonglong> windows;
    for (const QString& line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows << line.toULongLong();
    return windows;
}

qulonglong VirtualDisplay::mainWindowOf(qint64 pid) const {
    qulonglong largest = 0;
    // Starts below 0 so that a window whose geometry could not be read, with area 0, is still
    // chosen over none. Of equal areas the first found stays.
    qint64 largestArea = -1;
    for (const qulonglong window : windowsOf(pid)) {
        const QRect frame = geometry(window);
        const qint64 area = qint64(frame.width()) * frame.height();
        if (area > largestArea) {
            largest = window;
            largestArea = area;
        }
    }
    return largest;
}

QString VirtualDisplay::describeWindowsOf(qint64 pid) const {
    QStringList lines;
    for (const qulonglong window : windowsOf(pid)) {
        const QRect frame = geometry(window);
        lines << QStringLiteral("window %1 at %2,%3 %4x%5")
                     .arg(window)
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height());
    }
    return lines.isEmpty() ? QStringLiteral("no visible window") : lines.join(QLatin1String("; "));
}

QString VirtualDisplay::describeScreen() const {
    QStringList lines;
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QString()});
    for (const QString& id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRect frame = geometry(id.toULongLong());
        const QString pid = xdotool({QStringLiteral("getwindowpid"), id});
        // The arguments in cmdline are separated by zero bytes, so the first piece is the program.
        // A window without a known process, or one whose process has gone, shows as "?".
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QString program = !pid.isEmpty() && command.open(QIODevice::ReadOnly)
                                    ? QString::fromLocal8Bit(command.readAll().split('\0').value(0))
                                    : QStringLiteral("?");
        lines << QStringLiteral("window %1 at %2,%3 %4x%5 of %6 (%7)")
                     .arg(id)
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(pid.isEmpty() ? QStringLiteral("?") : pid, program);
    }
    return lines.isEmpty() ? QStringLiteral("no visible window") : lines.join(QLatin1String("; "));
}

// Reads lines such as WIDTH=1152 into a map. A window that closed meanwhile gives no WIDTH, and so
// an empty rectangle.
QRect VirtualDisplay::geometry(qulonglong window) const {
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    QMap<QString, int> values;
    for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    if (!values.contains(QStringLiteral("WIDTH")))
        return {};
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))};
}

void VirtualDisplay::place(qulonglong window, const QRect& rect) const {
    const QString id = QString::number(window);
    xdotool({QStringLiteral("windowmove"), id, QString::number(rect.x()), QString::number(rect.y())});
    xdotool(
        {QStringLiteral("windowsize"), id, QString::number(rect.width()), QString::number(rect.height())});
    // Keys typed through xdotool go to the focused window, so without this step they would not be
    // sure to reach it.
    xdotool({QStringLiteral("windowfocus"), id});
}

// A failed xwd leaves the dump empty, and the size check in fromXwd makes a null image of it.
QImage VirtualDisplay::grab() const {
    return m_looks.look([this] {
        QByteArray dump;
        run(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")}, m_name, &dump);
        return fromXwd(dump);
    });
}

} // namespace korvel::test
