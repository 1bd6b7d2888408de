#pragma once

#include "core/platform/clock.h"
#include "features/command_bar/presentation/dialog_host.h"
#include "features/downloads/domain/state/schedule_choice.h"

#include <QDate>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// The start and repeat being chosen. The start is local time in whole
// minutes; a start that is not after now blocks confirming. Time passes
// while the dialog is open: `refresh` reads the clock again.
class SchedulePickerDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through SchedulePickerDialog::show")
    Q_PROPERTY(QDateTime selected READ selected NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(bool inPast READ inPast NOTIFY changed)
    // The index of the repeat in none, daily, weekdays, weekends, weekly.
    Q_PROPERTY(int recurrence READ recurrence NOTIFY changed)
    // The chosen weekdays as bits: 1 << 1 for Monday to 1 << 7 for Sunday.
    Q_PROPERTY(int dayMask READ dayMask NOTIFY changed)
    Q_PROPERTY(QStringList dayLabels READ dayLabels CONSTANT)
    // The first and last pickable days, as "yyyy-MM-dd".
    Q_PROPERTY(QString firstDay READ firstDay NOTIFY changed)
    Q_PROPERTY(QString lastDay READ lastDay NOTIFY changed)
    Q_PROPERTY(bool twelveHour READ twelveHour CONSTANT)

public:
    SchedulePickerDialogModel(std::shared_ptr<const Clock> clock, QLocale locale);

    QDateTime selected() const { return m_selected; }
    QString dateText() const;
    QString timeText() const;
    bool inPast() const;
    int recurrence() const { return int(m_type); }
    int dayMask() const;
    QStringList dayLabels() const;
    QDate firstDate() const;
    QDate lastDate() const;
    QString firstDay() const { return firstDate().toString(Qt::ISODate); }
    QString lastDay() const { return lastDate().toString(Qt::ISODate); }
    bool twelveHour() const;
    const std::optional<ScheduleChoice>& result() const { return m_result; }

    // A picked date keeps the chosen hour and minute.
    void pickDate(const QDate& date);
    // The same for a day of the calendar, its month counted from 1.
    Q_INVOKABLE void pickDay(int year, int month, int day) { pickDate(QDate(year, month, day)); }
    // A picked hour and minute keep the chosen date.
    Q_INVOKABLE void pickTime(int hour, int minute);
    Q_INVOKABLE void chooseRecurrence(int type);
    // 1 Monday to 7 Sunday.
    Q_INVOKABLE void toggleDay(int day);
    // Closes with the choice unless the start is past by now.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    QDateTime now() const;

    std::shared_ptr<const Clock> m_clock;
    QLocale m_locale;
    QDateTime m_selected;
    RecurrenceType m_type = RecurrenceType::none;
    std::set<qint64> m_days;
    std::optional<ScheduleChoice> m_result;
};

class SchedulePickerDialog final {
public:
    // The chosen start and repeat, or none when dismissed.
    static QCoro::Task<std::optional<ScheduleChoice>> show(QPointer<QObject> context,
                                                           std::shared_ptr<const Clock> clock);
};

} // namespace korvel
