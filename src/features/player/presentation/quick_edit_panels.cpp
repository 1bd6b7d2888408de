/*
 * Keeps the edits of four tools in memory and passes each accepted change on. Constructors fill
 * the starting values and report nothing. A later change first updates the members, then emits the
 * notify signal, then calls the report callback, so bindings and the callback both meet the new
 * state. The callback gets nullopt where a value means no edit, so an untouched setting is not
 * stored as a real one.
 */
#include "features/player/presentation/quick_edit_panels.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr qint64 kNoDurationUpperMs = 60'000;

} // namespace

// A missing duration gives a track of 60'000 ms and a negative one a track of 0. A given range is
// stored unchanged, even where it passes the track's end.
TrimPanelState::TrimPanelState(std::optional<qint64> durationMs, std::optional<TrimRange> range, Report report,
                               QObject* parent)
    : QObject(parent)
    , m_upper(durationMs ? std::max<qint64>(0, *durationMs) : kNoDurationUpperMs)
    , m_start(range ? range->startMs : 0)
    , m_end(range ? range->endMs : m_upper)
    , m_report(std::move(report))
{
}

double TrimPanelState::shownStart() const
{
    // Only the thumb is held to the track; the stored start keeps its value, so showing a window
    // never alters it.
    return double(std::clamp<qint64>(m_start, 0, m_upper));
}

double TrimPanelState::shownEnd() const
{
    return double(std::clamp<qint64>(m_end, 0, m_upper));
}

void TrimPanelState::set(qint64 start, qint64 end)
{
    m_start = start;
    m_end = end;
    Q_EMIT windowChanged();
    // With an upper bound of 90'000, the window 0 to 90'000 reports nullopt, while 0 to 30'000
    // reports a range.
    if (m_start == 0 && m_end == m_upper)
        m_report(std::nullopt);
    else
        m_report(TrimRange{m_start, m_end});
}

void TrimPanelState::applyQuick(Quick quick)
{
    switch (quick) {
    // The minimum keeps short media in bounds: at 20'000 ms this gives 0 to 20'000, which is the
    // whole track and so reports no trim.
    case Quick::First30: set(0, std::min<qint64>(30'000, m_upper)); return;
    case Quick::First60: set(0, std::min<qint64>(60'000, m_upper)); return;
    // At 45'000 ms this keeps 15'000 to 45'000. At 20'000 ms the difference is negative and is
    // raised to 0.
    case Quick::Last30: set(std::clamp<qint64>(m_upper - 30'000, 0, m_upper), m_upper); return;
    case Quick::Reset: set(0, m_upper); return;
    }
}

void TrimPanelState::moveSlider(double start, double end)
{
    set(std::llround(start), std::llround(end));
}

bool TrimPanelState::commitStart(const QString& text)
{
    const std::optional<qint64> ms = readTrimTime(text);
    const bool accepted = ms && *ms < m_end;
    // A refused entry still emits the signal, so whatever shows startText reads the stored time
    // again in place of the typed one.
    if (accepted)
        set(*ms, m_end);
    else
        Q_EMIT windowChanged();
    return accepted;
}

bool TrimPanelState::commitEnd(const QString& text)
{
    const std::optional<qint64> ms = readTrimTime(text);
    // With a start of 30'000 and an upper bound of 90'000, "1:30" is accepted, while "0:30" and
    // "1:31" are refused.
    const bool accepted = ms && *ms > m_start && *ms <= m_upper;
    if (accepted)
        set(m_start, *ms);
    else
        Q_EMIT windowChanged();
    return accepted;
}

CropPanelState::CropPanelState(std::optional<CropConfig> crop, Report report, QObject* parent)
    : QObject(parent)
    , m_report(std::move(report))
{
    const CropConfig shown = crop.value_or(CropConfig{0, 0, kCropFrameWidth, kCropFrameHeight});
    m_fields = {QString::number(shown.x), QString::number(shown.y), QString::number(shown.width),
                QString::number(shown.height)};
}

QRectF CropPanelState::preview() const
{
    // One scale, 200 / 1920, serves both axes and keeps the proportions: a width of 960 is drawn
    // 100 wide.
    const double scale = kPreviewWidth / double(kCropFrameWidth);
    return QRectF(double(cropFieldValue(m_fields.x, 0)) * scale, double(cropFieldValue(m_fields.y, 0)) * scale,
                  double(cropFieldValue(m_fields.width, kCropFrameWidth)) * scale,
                  double(cropFieldValue(m_fields.height, kCropFrameHeight)) * scale);
}

// The field keeps the digits as typed while the report is limited: a width of "5000" stays in the
// field, but 1920 is reported when x is 0.
void CropPanelState::edit(Field field, const QString& text)
{
    QString* target = field == Field::X       ? &m_fields.x
                      : field == Field::Y     ? &m_fields.y
                      : field == Field::Width ? &m_fields.width
                                              : &m_fields.height;
    *target = keepDigits(text);
    Q_EMIT fieldsChanged();
    m_report(limitedCrop(m_fields));
}

void CropPanelState::write(const CropConfig& crop)
{
    m_fields = {QString::number(crop.x), QString::number(crop.y), QString::number(crop.width),
                QString::number(crop.height)};
    Q_EMIT fieldsChanged();
}

void CropPanelState::applyPreset(Preset preset)
{
    switch (preset) {
    case Preset::Wide: write(ratioCrop(16, 9)); break;
    case Preset::Tall: write(ratioCrop(9, 16)); break;
    case Preset::Square: write(ratioCrop(1, 1)); break;
    case Preset::Classic: write(ratioCrop(4, 3)); break;
    // The watermark strip is the bottom 50 rows of the reference frame.
    case Preset::Tiktok: write(CropConfig{0, 0, kCropFrameWidth, 1030}); break;
    // Returns before the common report below, which would send the full frame as a crop instead of
    // clearing it.
    case Preset::Reset:
        write(CropConfig{0, 0, kCropFrameWidth, kCropFrameHeight});
        m_report(std::nullopt);
        return;
    }
    m_report(limitedCrop(m_fields));
}

namespace {

struct AdjustmentRow {
    const char* key;
    const char* label;
    double from;
    double to;
    double neutral;
};

// The row order is shared with m_values, the members of Values and the indexes in report();
// reordering one means reordering all.
constexpr AdjustmentRow kAdjustmentRows[4] = {
    {"brightness", "converter.enhance.brightness", -1, 1, 0},
    {"contrast", "converter.enhance.contrast", 0, 3, 1},
    {"saturation", "converter.enhance.saturation", 0, 3, 1},
    {"gamma", "converter.enhance.gamma", 0.1, 5, 1},
};

std::optional<double> unlessNeutral(double value, int row)
{
    // The comparison is exact, so 1.001 is still reported; reset() writes these same neutral
    // numbers and therefore compares equal.
    return value == kAdjustmentRows[row].neutral ? std::nullopt : std::optional<double>(value);
}

} // namespace

// The fallbacks repeat the neutral column of kAdjustmentRows and must change with it, or an unset
// value would be reported as an edit.
AdjustmentsPanelState::AdjustmentsPanelState(Values values, Report report, QObject* parent)
    : QObject(parent)
    , m_values{values.brightness.value_or(0), values.contrast.value_or(1), values.saturation.value_or(1),
               values.gamma.value_or(1)}
    , m_report(std::move(report))
{
}

QList<QuickEditAdjustmentRow> AdjustmentsPanelState::rows() const
{
    QList<QuickEditAdjustmentRow> rows;
    for (int i = 0; i < 4; ++i) {
        const AdjustmentRow& row = kAdjustmentRows[i];
        // Only the slider position is clamped. A stored gamma of 7 gives value 7, shown 5 and text
        // "7.00".
        rows.append({QString::fromLatin1(row.key), QString::fromLatin1(row.label), m_values[i],
                     std::clamp(m_values[i], row.from, row.to), QString::number(m_values[i], 'f', 2), row.from,
                     row.to});
    }
    return rows;
}

void AdjustmentsPanelState::report()
{
    Q_EMIT valuesChanged();
    m_report(Values{unlessNeutral(m_values[0], 0), unlessNeutral(m_values[1], 1), unlessNeutral(m_values[2], 2),
                    unlessNeutral(m_values[3], 3)});
}

void AdjustmentsPanelState::move(int row, double value)
{
    if (row < 0 || row >= 4)
        return;
    m_values[row] = value;
    report();
}

void AdjustmentsPanelState::reset()
{
    for (int i = 0; i < 4; ++i)
        m_values[i] = kAdjustmentRows[i].neutral;
    report();
}

VolumePanelState::VolumePanelState(std::optional<double> gainDb, Report report, QObject* parent)
    : QObject(parent)
    , m_gain(gainDb.value_or(0))
    , m_report(std::move(report))
{
}

QList<int> VolumePanelState::quickGains() const
{
    return {-6, -3, 0, 3, 6, 10};
}

void VolumePanelState::setGain(double gainDb)
{
    m_gain = gainDb;
    Q_EMIT gainChanged();
    // Zero reports as none, so setting 0 removes a gain stored earlier.
    m_report(m_gain == 0 ? std::nullopt : std::optional<double>(m_gain));
}

// A position of 3.3 is doubled to 6.6, rounded to 7 and halved to 3.5, and 25 is held to 20. The
// snap also turns a negative zero, as from -0.1, into plain 0.
void VolumePanelState::moveSlider(double gainDb)
{
    // The slider moves in half-decibel steps.
    setGain(snappedVolumeGain(std::clamp(std::round(gainDb * 2) / 2, kLowest, kHighest)));
}

} // namespace korvel
