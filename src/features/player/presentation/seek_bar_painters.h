#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/player/presentation/player_chapter_values.h"

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One chapter's piece of the seek bar's track, in pixels: where it starts,
// how wide it is and how much of it is played.
struct ChapterSegment {
    double x = 0;
    double width = 0;
    double played = 0;
    bool operator==(const ChapterSegment&) const = default;
};
// The chapters side by side over `width` with 2 px between them; a chapter
// that ends where it starts takes no room and no gap.
QList<ChapterSegment> chapterSegments(const QList<ChapterInfo>& chapters, double durationMs, double positionMs,
                                      double width);

// A layer painted over the seek bar's track in one colour; it repaints
// only when what it draws changes.
class SeekBarLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    explicit SeekBarLayer(QQuickItem* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { assign(m_color, color); }

Q_SIGNALS:
    void changed();

protected:
    template <class T> void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        update();
        Q_EMIT changed();
    }

private:
    QColor m_color;
};

// The seek bar's track split into one rounded piece per chapter, each
// filled as far as it is played.
// The played part is in `color`.
class ChapterTrackPainter : public korvel::SeekBarLayer {
    Q_OBJECT
    QML_ELEMENT
    // A PlayerChapter each.
    Q_PROPERTY(QList<korvel::PlayerChapter> chapters READ chapters WRITE setChapters NOTIFY changed)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY changed)
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)
public:
    using SeekBarLayer::SeekBarLayer;
    QList<PlayerChapter> chapters() const { return m_chapterList; }
    void setChapters(const QList<PlayerChapter>& chapters);
    double duration() const { return m_duration; }
    void setDuration(double duration) { assign(m_duration, duration); }
    double position() const { return m_position; }
    void setPosition(double position) { assign(m_position, position); }
    QColor trackColor() const { return m_track; }
    void setTrackColor(const QColor& color) { assign(m_track, color); }
    void paint(QPainter* painter) override;

private:
    QList<PlayerChapter> m_chapterList;
    QList<ChapterInfo> m_chapters;
    double m_duration = 0;
    double m_position = 0;
    QColor m_track;
};

// The kept part of a trim over the seek bar: the rest shaded, the range
// tinted, a line with a diamond at each end.
class TrimRangePainter : public korvel::SeekBarLayer {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double startFraction READ startFraction WRITE setStartFraction NOTIFY changed)
    Q_PROPERTY(double endFraction READ endFraction WRITE setEndFraction NOTIFY changed)
    Q_PROPERTY(double bandHeight READ bandHeight WRITE setBandHeight NOTIFY changed)
public:
    using SeekBarLayer::SeekBarLayer;
    double startFraction() const { return m_start; }
    void setStartFraction(double fraction) { assign(m_start, fraction); }
    double endFraction() const { return m_end; }
    void setEndFraction(double fraction) { assign(m_end, fraction); }
    double bandHeight() const { return m_band; }
    void setBandHeight(double height) { assign(m_band, height); }
    void paint(QPainter* painter) override;

private:
    double m_start = 0;
    double m_end = 0;
    double m_band = 3;
};

// The A-B loop over the seek bar: a diamond at A, and with B a second one
// and the range between them tinted.
class AbRepeatRangePainter : public korvel::SeekBarLayer {
    Q_OBJECT
    QML_ELEMENT
    // Milliseconds; B is negative while unset.
    Q_PROPERTY(double pointA READ pointA WRITE setPointA NOTIFY changed)
    Q_PROPERTY(double pointB READ pointB WRITE setPointB NOTIFY changed)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY changed)
public:
    using SeekBarLayer::SeekBarLayer;
    double pointA() const { return m_a; }
    void setPointA(double ms) { assign(m_a, ms); }
    double pointB() const { return m_b; }
    void setPointB(double ms) { assign(m_b, ms); }
    double duration() const { return m_duration; }
    void setDuration(double ms) { assign(m_duration, ms); }
    void paint(QPainter* painter) override;

private:
    double m_a = 0;
    double m_b = -1;
    double m_duration = 0;
};

} // namespace korvel
