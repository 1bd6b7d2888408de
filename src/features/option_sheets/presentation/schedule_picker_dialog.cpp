/*
 * Backs the dialog that picks a download's start and repeat. The model holds one selection, and
 * each accepted pick replaces part of it and emits `changed`, on which the view reads all the
 * derived texts and flags again. Nothing derived is cached, so past checks and date limits follow
 * the clock at the moment of reading. Confirming stores a result and finishes the dialog, and
 * `show` hands that result to its caller.
 */
#include "features/option_sheets/presentation/schedule_picker_dialog.h"

namespace korvel {

namespace {

constexpr qint64 pickableSeconds = 365LL * 24 * 3600;

} // namespace

// The starting selection calls `now()`, which reads `m_clock`, so the clock has to stay declared
// before `m_selected`.
SchedulePickerDialogModel::SchedulePickerDialogModel(std::shared_ptr<const Clock> clock, QLocale locale)
    : m_clock(std::move(clock))
    , m_locale(std::move(locale))
    , m_selected(defaultScheduleStart(now())) {}

QDateTime SchedulePickerDialogModel::now() const {
    return toLocalDateTime(m_clock->now());
}

QString SchedulePickerDialogModel::dateText() const {
    return m_locale.toString(m_selected.date(), QLocale::ShortFormat);
}

QString SchedulePickerDialogModel::timeText() const {
    return m_locale.toString(m_selected.time(), QLocale::ShortFormat);
}

bool SchedulePickerDialogModel::inPast() const {
    return scheduleIsPast(m_selected, now());
}

// Monday and Wednesday, days 1 and 3, give 2 | 8 = 10; bit 0 stays clear.
int SchedulePickerDialogModel::dayMask() const {
    int mask = 0;
    for (const qint64 day : m_days)
        mask |= 1 << day;
    return mask;
}

QStringList SchedulePickerDialogModel::dayLabels() const {
    QStringList labels;
    for (int day = 1; day <= 7; ++day)
        labels << m_locale.standaloneDayName(day, QLocale::NarrowFormat);
    return labels;
}

QDate SchedulePickerDialogModel::firstDate() const {
    return now().date();
}

QDate SchedulePickerDialogModel::lastDate() const {
    return now().addSecs(pickableSeconds).date();
}

// A format such as "h:mm AP" has an A for its day-half marker, while "HH:mm" has none.
bool SchedulePickerDialogModel::twelveHour() const {
    return m_locale.timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive);
}

void SchedulePickerDialogModel::pickDate(const QDate& date) {
    if (!date.isValid())
        return;
    // Rebuilding the time from hour and minute drops any seconds, which keeps the start in whole
    // minutes.
    m_selected = QDateTime(date, QTime(m_selected.time().hour(), m_selected.time().minute()));
    Q_EMIT changed();
}

void SchedulePickerDialogModel::pickTime(int hour, int minute) {
    const QTime time(hour, minute);
    if (!time.isValid())
        return;
    m_selected = QDateTime(m_selected.date(), time);
    Q_EMIT changed();
}

void SchedulePickerDialogModel::chooseRecurrence(int type) {
    if (type < int(RecurrenceType::none) || type > int(RecurrenceType::weekly))
        return;
    m_type = RecurrenceType(type);
    m_days = daysForRecurrence(m_type, m_days, m_selected);
    Q_EMIT changed();
}

void SchedulePickerDialogModel::toggleDay(int day) {
    if (day < 1 || day > 7)
        return;
    m_days = toggledScheduleDay(m_days, day);
    Q_EMIT changed();
}

void SchedulePickerDialogModel::confirm() {
    if (isFinished())
        return;
    // The start may have slipped into the past since the view last read it; `changed` makes the
    // view notice, and the dialog stays open.
    if (inPast()) {
        Q_EMIT changed();
        return;
    }
    m_result = ScheduleChoice{m_selected, scheduleRecurrence(m_type, m_days)};
    finish();
}

QCoro::Task<std::optional<ScheduleChoice>> SchedulePickerDialog::show(QPointer<QObject> context,
                                                                      std::shared_ptr<const Clock> clock) {
    DialogModelPtr<SchedulePickerDialogModel> model(new SchedulePickerDialogModel(std::move(clock), QLocale()));
    auto showing = runDialogFrom(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/OptionSheets/SchedulePickerDialog.qml")), model.get());
    co_await std::move(showing);
    // Copied out because `result()` refers into the model, which this coroutine owns.
    const std::optional<ScheduleChoice> result = model->result();
    co_return result;
}

} // namespace korvel
