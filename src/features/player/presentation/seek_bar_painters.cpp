/*
 * Lays chapters out as pixel segments and paints three overlays for a seek bar: chapter pieces, a
 * trim range and an A-B loop. Each paint computes its geometry afresh from the fields the setters
 * stored and the item's current size, so no pixel position is kept between paints. Playback
 * positions and durations are in milliseconds, chapter bounds in seconds, and trim ends are
 * fractions of the width.
 */
#include "features/player/presentation/seek_bar_painters.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace korvel {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The radius runs from the centre to a corner, so a radius of 4 gives a diamond 8 px across.
void fillDiamond(QPainter* painter, QPointF centre, double radius, const QColor& color)
{
    QPainterPath diamond;
    diamond.moveTo(centre.x(), centre.y() - radius);
    diamond.lineTo(centre.x() + radius, centre.y());
    diamond.lineTo(centre.x(), centre.y() + radius);
    diamond.lineTo(centre.x() - radius, centre.y());
    diamond.closeSubpath();
    painter->fillPath(diamond, color);
}

} // namespace

QList<ChapterSegment> chapterSegments(const QList<ChapterInfo>& chapters, double durationMs, double positionMs,
                                      double width)
{
    QList<ChapterSegment> segments;
    if (durationMs <= 0 || chapters.isEmpty())
        return segments;
    // Three chapters have two gaps, so a width of 304 px leaves 300 px to share.
    const double available = width - double(chapters.size() - 1) * 2;
    if (available <= 0)
        return segments;
    double x = 0;
    for (const ChapterInfo& chapter : chapters) {
        const double start = chapter.startTime * 1000;
        const double length = chapter.endTime * 1000 - start;
        // With 300 px available and a duration of 300 s, a chapter from 60 s to 120 s gets 60000 /
        // 300000 * 300 = 60 px.
        const double w = length / durationMs * available;
        // Leaving here also keeps the division by length below from meeting a zero.
        if (w <= 0)
            continue;
        // At 90 s the chapter from 60 s to 120 s is half played, 30 of its 60 px; past its end the
        // clamp holds it at the full width.
        const double played = positionMs > start ? std::clamp((positionMs - start) / length, 0.0, 1.0) * w : 0;
        segments.append({x, w, played});
        x += w + 2;
    }
    return segments;
}

SeekBarLayer::SeekBarLayer(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ChapterTrackPainter::setChapters(const QList<PlayerChapter>& chapters)
{
    if (chapters == m_chapterList)
        return;
    // m_chapters holds the same chapters in the type chapterSegments() takes, so both lists must
    // change together before the repaint is requested.
    m_chapterList = chapters;
    m_chapters.clear();
    for (const PlayerChapter& chapter : chapters) {
        m_chapters.append({chapter.title, chapter.start, chapter.end});
    }
    update();
    Q_EMIT changed();
}


void ChapterTrackPainter::paint(QPainter* painter)
{
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const ChapterSegment& segment : chapterSegments(m_chapters, m_duration, m_position, width())) {
        QPainterPath piece;
        piece.addRoundedRect(QRectF(segment.x, 0, segment.width, h), h / 2, h / 2);
        painter->fillPath(piece, withAlpha(m_track, 0.32));
        if (segment.played <= 0)
            continue;
        painter->save();
        // The clip cuts the square played rectangle to the piece's round corners; save and restore
        // keep it from reaching the next piece.
        painter->setClipPath(piece);
        painter->fillRect(QRectF(segment.x, 0, segment.played, h), color());
        painter->restore();
    }
}

void TrimRangePainter::paint(QPainter* painter)
{
    // An empty or inverted range paints nothing, which is also the case before the fractions are
    // set.
    if (m_start >= m_end)
        return;
    const double w = width();
    const double x1 = m_start * w;
    const double x2 = m_end * w;
    const double top = height() / 2 - m_band / 2;
    const QColor shade(0, 0, 0, 102);
    if (x1 > 0)
        painter->fillRect(QRectF(0, top, x1, m_band), shade);
    if (x2 < w)
        painter->fillRect(QRectF(x2, top, w - x2, m_band), shade);
    painter->fillRect(QRectF(x1, top, x2 - x1, m_band), withAlpha(color(), 0.32));
    painter->setRenderHint(QPainter::Antialiasing);
    for (const double x : {x1, x2}) {
        painter->fillRect(QRectF(x - 1, top - 4, 2, m_band + 8), color());
        fillDiamond(painter, QPointF(x, top - 4), 4, color());
    }
}

void AbRepeatRangePainter::paint(QPainter* painter)
{
    if (m_duration <= 0)
        return;
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    // A at 50000 ms of 200000 ms lands at x = 100 on a 400 px bar; a point beyond the duration
    // stays at the right edge.
    const double xA = std::clamp(m_a / m_duration, 0.0, 1.0) * w;
    fillDiamond(painter, QPointF(xA, h / 2), 5, color());
    if (m_b < 0)
        return;
    const double xB = std::clamp(m_b / m_duration, 0.0, 1.0) * w;
    fillDiamond(painter, QPointF(xB, h / 2), 5, color());
    painter->fillRect(QRectF(xA, 0, xB - xA, h), withAlpha(color(), 0.25));
}

} // namespace korvel
