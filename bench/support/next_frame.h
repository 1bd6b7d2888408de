#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickView>

namespace korvel::bench {

// Runs the loop until the window has drawn a frame after this call.
inline bool nextFrame(QQuickView& view)
{
    bool drawn = false;
    const QMetaObject::Connection connection = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    view.update();
    QElapsedTimer waiting;
    waiting.start();
    while (!drawn && waiting.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    return drawn;
}

} // namespace korvel::bench
