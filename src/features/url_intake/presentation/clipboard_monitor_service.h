#pragma once

#include "core/platform/clock.h"
#include "features/url_intake/presentation/clipboard_text_reader.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

namespace korvel {

// Where clipboard text comes from. It reports a change only, never the text
// that was there when it started, and never a text a password manager marked
// as secret.
class ClipboardSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void changed(const QString& text);
};

// The desktop clipboard: the reader says when it changed and reads it. On
// X11 changes arrive while the window is in the background; on Wayland only
// once the window has focus.
class QtClipboardSource final : public ClipboardSource {
    Q_OBJECT
public:
    explicit QtClipboardSource(std::shared_ptr<ClipboardTextReader> reader = std::make_shared<ClipboardTextReader>(),
                               QObject* parent = nullptr);
    void start() override;
    void stop() override;

private:
    QCoro::Task<> read();
    std::shared_ptr<ClipboardTextReader> m_reader;
    QMetaObject::Connection m_connection;
};

enum class ClipboardMonitorConsumer { floatingCapture, radar };

// The clipboard watcher that floating capture and the clipboard radar share:
// the first consumer starts the source, the last release stops it.
class ClipboardMonitorService final : public QObject {
    Q_OBJECT
public:
    static constexpr auto kRepeatWindow = std::chrono::seconds(60);

    ClipboardMonitorService(std::unique_ptr<ClipboardSource> source, std::shared_ptr<const Clock> clock,
                            QObject* parent = nullptr);
    ~ClipboardMonitorService() override;

    // Throws std::logic_error "ClipboardMonitorService has been disposed" after dispose.
    void acquire(ClipboardMonitorConsumer consumer);
    void release(ClipboardMonitorConsumer consumer);
    void dispose();
    bool isRunning() const { return !m_consumers.isEmpty(); }
    // How many URLs the repeat window holds now.
    qsizetype seenCount() const { return m_lastSeen.size(); }

    // The trimmed, normalised URL when it names media, else none.
    static std::optional<QString> normalizeEligibleMediaUrl(const QString& text);

    // Forgets that the URL was reported, so copying it again reports it at
    // once: after its download failed to start, say.
    void allowRetry(const QString& url);
    // Forgets every URL reported.
    void resetDedup();

Q_SIGNALS:
    // Every changed text, trimmed and not empty.
    void textChanged(const QString& text);
    // Every eligible media URL not seen within the last minute.
    void urlDetected(const QString& url);

private:
    void onChanged(const QString& text);
    void stopSource();
    static QString seenKey(const QString& url);

    std::unique_ptr<ClipboardSource> m_source;
    std::shared_ptr<const Clock> m_clock;
    QSet<ClipboardMonitorConsumer> m_consumers;
    QHash<QString, Instant> m_lastSeen;
    // The earliest time m_lastSeen holds; none while it is empty.
    std::optional<Instant> m_oldestSeen;
    // Only refuses new consumers; nothing waiting reads it.
    bool m_disposed = false;
};

} // namespace korvel
