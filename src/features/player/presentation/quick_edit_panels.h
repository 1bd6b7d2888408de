/*
 * Declares the objects through which QML reads and changes a trim, a crop, four picture
 * adjustments and a gain. C++ creates them with the starting values and a callback; QML reads the
 * properties and calls the invokable methods. The objects store nothing outside themselves, so an
 * edit outlives its panel only if the callback saves it. The callback is called without a check
 * and must therefore hold a function.
 */
#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/player/presentation/quick_edit_rules.h"
#include "features/player/presentation/quick_edit_values.h"

#include <QObject>
#include <QRectF>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace korvel {

// The trim tool: the kept window as a start and an end in milliseconds;
// the whole media reports as no trim.
class TrimPanelState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the quick-edit panel")
    Q_PROPERTY(double start READ start NOTIFY windowChanged)
    Q_PROPERTY(double end READ end NOTIFY windowChanged)
    Q_PROPERTY(double upperBound READ upperBound CONSTANT)
    // The thumbs' places, inside the track.
    Q_PROPERTY(double shownStart READ shownStart NOTIFY windowChanged)
    Q_PROPERTY(double shownEnd READ shownEnd NOTIFY windowChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY windowChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY windowChanged)
    Q_PROPERTY(double length READ length NOTIFY windowChanged)
public:
    enum class Quick { First30, First60, Last30, Reset };
    Q_ENUM(Quick)
    using Report = std::function<void(std::optional<TrimRange>)>;

    // Without a range the window starts as the whole track.
    TrimPanelState(std::optional<qint64> durationMs, std::optional<TrimRange> range, Report report,
                   QObject* parent = nullptr);

    // The times go out as doubles, the number type of QML, which hold whole milliseconds exactly
    // up to 2^53.
    double start() const { return double(m_start); }
    double end() const { return double(m_end); }
    double upperBound() const { return double(m_upper); }
    // Differs from start() only when the stored time lies outside 0 to upperBound().
    double shownStart() const;
    double shownEnd() const;
    QString startText() const { return trimTimeText(m_start); }
    QString endText() const { return trimTimeText(m_end); }
    // Uses the stored ends, not the clamped ones, so it can exceed upperBound().
    double length() const { return double(m_end - m_start); }

    Q_INVOKABLE void applyQuick(korvel::TrimPanelState::Quick quick);
    // Rounds both positions to whole milliseconds and stores them without checking order or
    // bounds, so the caller passes them in order and inside the track.
    Q_INVOKABLE void moveSlider(double start, double end);
    // A field's commit; false when refused or unreadable.
    Q_INVOKABLE bool commitStart(const QString& text);
    // The end must be later than the start and no later than upperBound(); otherwise the window
    // stays as it was.
    Q_INVOKABLE bool commitEnd(const QString& text);
    // Filters characters only: "1:2:3:4" passes here and is refused at the commit.
    Q_INVOKABLE QString keepTyped(const QString& text) const { return keepTimeCharacters(text); }

Q_SIGNALS:
    // Also emitted after a refused commit, when no value has changed.
    void windowChanged();

private:
    // The one place that changes the window after construction. It validates nothing; the callers
    // do that first.
    void set(qint64 start, qint64 end);

    // Fixed after construction, as the CONSTANT property requires. It must stay declared before
    // m_end, whose initializer can read it.
    qint64 m_upper;
    qint64 m_start;
    qint64 m_end;
    Report m_report;
};

// The crop tool: four fields over the 1920 × 1080 reference frame.
class CropPanelState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the quick-edit panel")
    Q_PROPERTY(QString x READ x NOTIFY fieldsChanged)
    Q_PROPERTY(QString y READ y NOTIFY fieldsChanged)
    Q_PROPERTY(QString width READ width NOTIFY fieldsChanged)
    Q_PROPERTY(QString height READ height NOTIFY fieldsChanged)
    // The typed rectangle in the 200 px preview, limits not applied.
    Q_PROPERTY(QRectF preview READ preview NOTIFY fieldsChanged)
public:
    enum class Field { X, Y, Width, Height };
    Q_ENUM(Field)
    enum class Preset { Wide, Tall, Square, Classic, Tiktok, Reset };
    Q_ENUM(Preset)
    using Report = std::function<void(std::optional<CropConfig>)>;
    static constexpr double kPreviewWidth = 200;

    // No crop fills the fields with the full reference frame.
    CropPanelState(std::optional<CropConfig> crop, Report report, QObject* parent = nullptr);

    QString x() const { return m_fields.x; }
    QString y() const { return m_fields.y; }
    QString width() const { return m_fields.width; }
    QString height() const { return m_fields.height; }
    // Reads each field separately; an empty width counts as 1920 and an empty x as 0.
    QRectF preview() const;

    // A keystroke or a paste: the field keeps its digits and the rectangle is reported.
    Q_INVOKABLE void edit(korvel::CropPanelState::Field field, const QString& text);
    // Each preset fills all four fields; Reset reports none, the others report a rectangle.
    Q_INVOKABLE void applyPreset(korvel::CropPanelState::Preset preset);

Q_SIGNALS:
    void fieldsChanged();

private:
    // Fills the fields and signals, but leaves the report to the caller, since Reset reports
    // differently.
    void write(const CropConfig& crop);

    // Kept as text so that an empty or half-typed field stays as the user left it; numbers are
    // worked out when needed.
    CropFields m_fields;
    Report m_report;
};

// The adjustments tool: brightness, contrast, saturation and gamma; a value
// at its neutral point reports as none.
class AdjustmentsPanelState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the quick-edit panel")
    Q_PROPERTY(QList<korvel::QuickEditAdjustmentRow> rows READ rows NOTIFY valuesChanged)
public:
    // An empty member means the neutral value, not an unchanged one.
    struct Values {
        std::optional<double> brightness;
        std::optional<double> contrast;
        std::optional<double> saturation;
        std::optional<double> gamma;
        bool operator==(const Values&) const = default;
    };
    using Report = std::function<void(Values)>;

    AdjustmentsPanelState(Values values, Report report, QObject* parent = nullptr);

    QList<QuickEditAdjustmentRow> rows() const;
    // The row is not checked and must be 0 to 3.
    double value(int row) const { return m_values[row]; }
    // Ignores a row outside 0 to 3, but stores the value without holding it to the slider's range.
    Q_INVOKABLE void move(int row, double value);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void valuesChanged();

private:
    // Sends all four values whichever one moved, so the receiver can replace the whole set.
    void report();

    double m_values[4];
    Report m_report;
};

// The volume tool: a gain in dB on a stepped slider with quick buttons.
class VolumePanelState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the quick-edit panel")
    Q_PROPERTY(double gain READ gain NOTIFY gainChanged)
    Q_PROPERTY(QString gainText READ gainText NOTIFY gainChanged)
    Q_PROPERTY(bool clipWarning READ clipWarning NOTIFY gainChanged)
    Q_PROPERTY(QList<int> quickGains READ quickGains CONSTANT)
public:
    using Report = std::function<void(std::optional<double>)>;
    // The limits bind moveSlider() only; setGain() takes its number as given.
    static constexpr double kLowest = -20;
    static constexpr double kHighest = 20;
    // The range of 40 dB over 80 steps makes 0.5 dB a step, which must agree with the rounding in
    // moveSlider().
    static constexpr int kSteps = 80;

    VolumePanelState(std::optional<double> gainDb, Report report, QObject* parent = nullptr);

    double gain() const { return m_gain; }
    QString gainText() const { return volumeGainText(m_gain); }
    // The limit itself does not warn, so the quick gain of 10 shows no warning.
    bool clipWarning() const { return m_gain > 10; }
    QList<int> quickGains() const;
    Q_INVOKABLE void moveSlider(double gainDb);
    Q_INVOKABLE void setGain(double gainDb);

Q_SIGNALS:
    void gainChanged();

private:
    double m_gain;
    Report m_report;
};

} // namespace korvel
