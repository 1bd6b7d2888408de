#pragma once

#include "features/capture/presentation/capture_window_engine.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

namespace korvel {

// A child window as its opener made it: its engine's own window.
class ChildWindowHandle {
public:
    virtual ~ChildWindowHandle() = default;
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> hide() = 0;
};

class LocalChildWindows;

// Opens one type of child window in an engine of its own in this process.
class ChildWindowOpener {
public:
    virtual ~ChildWindowOpener() = default;
    virtual QCoro::Task<std::unique_ptr<ChildWindowHandle>> open(qint64 id, QString argumentText,
                                                                 std::shared_ptr<LocalChildWindows> windows) = 0;
};

// One end of a named channel between two engines of this process. A call
// crosses as JSON text on a queued call, as it would between processes, and
// fails with "CHANNEL_UNREGISTERED" when the other end has no handler.
class LocalChannelEnd final : public QObject, public CaptureWindowChannel {
    Q_OBJECT
public:
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    void clearHandler() override { m_handler = nullptr; }
    QCoro::Task<Json> invoke(QString method, Json argument) override;
    bool hasHandler() const { return bool(m_handler); }

private:
    friend class LocalChildWindows;
    QCoro::Task<QString> answer(QString method, QString argumentText);
    QPointer<LocalChannelEnd> m_other;
    Handler m_handler;
};

// The child windows of this process and the channels between their engines
// and the main window's: the registry a new main-window engine reads to
// adopt a popup that is still open.
class LocalChildWindows final : public CaptureWindowEngine,
                                public std::enable_shared_from_this<LocalChildWindows> {
public:
    void registerOpener(const QString& windowType, std::shared_ptr<ChildWindowOpener> opener);

    QList<ChildWindow> windows() const override;
    QCoro::Task<qint64> create(QString argumentText, QString windowType) override;
    QCoro::Task<> show(qint64 id) override;
    QCoro::Task<> hide(qint64 id) override;
    // The main window's end.
    std::shared_ptr<CaptureWindowChannel> channel(const QString& name) override;
    // A child engine's end of the same channel.
    std::shared_ptr<CaptureWindowChannel> childChannel(const QString& name);
    void forget(qint64 id);

private:
    struct Pair {
        std::shared_ptr<LocalChannelEnd> main;
        std::shared_ptr<LocalChannelEnd> child;
    };
    struct Open {
        QString argumentText;
        std::unique_ptr<ChildWindowHandle> handle;
    };
    Pair& pairOf(const QString& name);
    ChildWindowHandle& handleOf(qint64 id) const;

    QHash<QString, std::shared_ptr<ChildWindowOpener>> m_openers;
    std::map<qint64, Open> m_open;
    QHash<QString, Pair> m_channels;
    qint64 m_nextId = 1;
};

} // namespace korvel
