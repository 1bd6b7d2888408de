#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

// The X clipboard's text, read on a thread and an X connection of the
// reader's own. Asking for the clipboard means waiting on whichever program
// owns it; an owner that answers slowly or never holds up only this thread,
// and each read gives up once its bound has passed.
class X11ClipboardReader final {
public:
    static constexpr std::chrono::milliseconds kReadBound{2000};

    // None when the display does not answer. An empty name is $DISPLAY.
    static std::unique_ptr<X11ClipboardReader> connect(const QByteArray& display = {},
                                                       std::chrono::milliseconds bound = kReadBound);
    // Waits for a read under way, at most one bound.
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // None when the clipboard has no owner or no text, when a password
    // manager marked it "x-kde-passwordManagerHint: secret", or when its
    // owner did not give the whole text within the bound (which the log
    // tells). Reads run one at a time in call order.
    QCoro::Task<std::optional<QString>> readText();

    class Connection;

private:
    X11ClipboardReader(std::shared_ptr<Connection> connection, std::chrono::milliseconds bound);

    std::shared_ptr<Connection> m_connection;
    std::chrono::milliseconds m_bound;
    QThreadPool m_thread;
};

} // namespace korvel
