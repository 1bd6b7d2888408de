#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace korvel {

// The toast on screen, as the toast host draws it.
struct ToastData {
    Q_GADGET
    QML_VALUE_TYPE(toastData)
    QML_UNCREATABLE("Read from AppSnackBar.current")
    Q_PROPERTY(int kind MEMBER kind)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(int repeatCount MEMBER repeatCount)
    Q_PROPERTY(int durationMs MEMBER durationMs)
    Q_PROPERTY(int maxLines MEMBER maxLines)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(bool hasAction MEMBER hasAction)
    Q_PROPERTY(int generation MEMBER generation)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(bool done MEMBER done)
    Q_PROPERTY(bool succeeded MEMBER succeeded)
public:
    int kind = 0;
    QString message;
    int repeatCount = 1;
    int durationMs = 0;
    int maxLines = 5;
    QString actionLabel;
    bool hasAction = false;
    int generation = 0;
    // Progress toasts only.
    double progress = 0;
    bool done = false;
    bool succeeded = false;
};

// The one toast facility of a window: one toast visible at a time, a new one
// replacing the current one; repeats of a message within 10 s carry a badge;
// progress toasts keyed by an id update in place. Callers pass translated texts.
class AppSnackBar final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(korvel::ToastData current READ current NOTIFY currentChanged)
    // Open dialogs (AppDialog counts itself); toasts then sit at the
    // bottom-start corner, clear of the dialog's buttons.
    Q_PROPERTY(int openDialogs READ openDialogs NOTIFY openDialogsChanged)
public:
    enum Kind { Success, Warning, Error, Info, Prompt, Progress };
    Q_ENUM(Kind)

    using Action = std::function<void()>;

    AppSnackBar(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                QObject* parent = nullptr);
    ~AppSnackBar() override;
    static AppSnackBar* create(QQmlEngine*, QJSEngine*);

    bool showing() const { return m_current.has_value(); }
    ToastData current() const { return m_current.value_or(ToastData{}); }
    int openDialogs() const { return m_openDialogs; }

    void show(Kind kind, const QString& message, const QString& actionLabel = {}, Action action = {},
              std::optional<std::chrono::milliseconds> duration = std::nullopt);

    // From QML: an action label with a callable; a duration of 0 or less means
    // the reading time.
    Q_INVOKABLE void success(const QString& message, const QString& actionLabel = {},
                             const QJSValue& action = {}, int durationMs = 0);
    Q_INVOKABLE void warning(const QString& message, const QString& actionLabel = {},
                             const QJSValue& action = {}, int durationMs = 0);
    Q_INVOKABLE void error(const QString& message, const QString& actionLabel = {},
                           const QJSValue& action = {}, int durationMs = 0);
    Q_INVOKABLE void info(const QString& message, const QString& actionLabel = {},
                          const QJSValue& action = {}, int durationMs = 0);
    Q_INVOKABLE void prompt(const QString& message, const QString& actionLabel, const QJSValue& action);
    Q_INVOKABLE void progress(const QString& id, const QString& message, double fraction);
    Q_INVOKABLE void completeProgress(const QString& id, const QString& message, bool success);
    Q_INVOKABLE void dismiss();
    // The toast's action button: closes the toast, then runs the action.
    Q_INVOKABLE void triggerAction();
    Q_INVOKABLE void dialogOpened();
    Q_INVOKABLE void dialogClosed();
    Q_INVOKABLE int maxLinesFor(const QString& message, bool hasAction) const;

    QString progressId() const { return m_progressId; }

Q_SIGNALS:
    void currentChanged();
    void openDialogsChanged();

private:
    void present(ToastData toast, std::chrono::milliseconds duration, Action action);
    void clear();
    Action wrap(const QJSValue& action) const;
    void showFromQml(Kind kind, const QString& message, const QString& actionLabel, const QJSValue& action,
                     int durationMs);

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    std::optional<ToastData> m_current;
    Action m_action;
    std::unique_ptr<TimerSource::Handle> m_closeTimer;
    int m_generation = 0;
    QString m_lastMessage;
    Instant m_lastShown{};
    int m_repeatCount = 0;
    QString m_progressId;
    int m_openDialogs = 0;
};

} // namespace korvel
