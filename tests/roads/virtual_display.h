#pragma once

#include "look_pace.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korvel::test {

// A virtual X display of the suite's own (Xvfb) and the person's hands on
// it: keys, typing and clicks through xdotool, pictures through xwd.
class VirtualDisplay final {
public:
    // The screen's size unless a road asks for a larger one.
    static constexpr int width = 1280;
    static constexpr int height = 800;

    explicit VirtualDisplay(QSize screen = QSize(width, height));
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":<n>", or empty when the server did not come up.
    const QString& name() const { return m_name; }
    // Why the display is missing, for the skip message.
    const QString& failure() const { return m_failure; }
    // The X server's process and how it stands (running, or how it ended,
    // with what it printed), for failure messages.
    qint64 serverPid() const { return m_server.processId(); }
    QString describeServer();

    // xdotool with these arguments; its standard output, trimmed. A run that
    // fails or does not end within a few seconds gives an empty answer.
    QString xdotool(const QStringList& arguments) const;
    // A key chord in xdotool's names ("ctrl+n", "Return").
    void key(const QString& chord) const;
    // Types as a keyboard would. A character the keymap lacks gets a key of
    // its own first, kept for the display's life: xdotool would bind a spare
    // key only for the moment of the keystroke, and an app slow to read that
    // key then finds the binding gone and reads nothing.
    void type(const QString& text) const;
    void click(QPoint at, int button = 1) const;
    // Presses the left button at `from`, moves to `to` in steps of `stepPx`,
    // each step once the server has moved the pointer there, and lets go.
    void dragInSteps(QPoint from, QPoint to, int stepPx) const;
    // The visible top-level windows of `pid`, in the server's stacking order.
    QList<qulonglong> windowsOf(qint64 pid) const;
    // The largest of them, the app's main window: a floating player or a
    // popup of the app can be mapped beside it; 0 when none is.
    qulonglong mainWindowOf(qint64 pid) const;
    // Each visible window of `pid` and where it is, for failure messages.
    QString describeWindowsOf(qint64 pid) const;
    // Every visible window on the screen, its place and its process.
    QString describeScreen() const;
    // The window's place and size on the screen; empty when it has none.
    QRect geometry(qulonglong window) const;
    // Puts the window at `rect` and gives it the input focus; there is no
    // window manager to do either.
    void place(qulonglong window, const QRect& rect) const;
    // The whole screen as the person sees it; null when xwd failed.
    QImage grab() const;

private:
    void moveTo(QPoint at) const;

    QProcess m_server;
    QString m_name;
    QString m_failure;
    mutable QSet<char32_t> m_keyed;
    mutable LookPace m_looks{100};
};

} // namespace korvel::test
