#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>

namespace korvel::test {

// Mean difference of the two pictures' channels inside `area`, 0 to 1,
// over every third pixel of every third line.
double meanDifference(const QImage& left, const QImage& right, const QRect& area);

// Whether two looks at one picture show the same, but for a text caret: a
// focused field's caret blinks on and off for as long as the field has the
// focus, and a slow machine's looks, each taking a good part of a blink, can
// keep landing on either side of one. A column at most two pixels wide and
// as tall as a line of text is all a caret changes. A speck of at most two
// by two pixels passes too: the antialiased corner of a dialog over a busy
// control flips a pixel at every frame the control draws.
bool sameButForCaret(const QImage& left, const QImage& right);

// Whether a picture, looked at again and again by a bounded wait, keeps
// moving: it moved more than `least` from the first look, and then as much
// again from there. A playing video's picture does; a control fading in
// over a paused one moves it once.
class MovingPicture final {
public:
    explicit MovingPicture(double least) : m_least(least) {}
    bool keptMoving(const QImage& now);

private:
    double m_least;
    QImage m_mark;
    int m_moves = 0;
};

// Whether a picture, looked at again and again by a bounded wait, has
// stayed within `most` of one look for `forMs`: a paused video's picture
// holds while a playing one's drifts away.
class StillPicture final {
public:
    StillPicture(double most, qint64 forMs) : m_most(most), m_forMs(forMs) {}
    bool heldStill(const QImage& now);

private:
    double m_most;
    qint64 m_forMs;
    QImage m_mark;
    QElapsedTimer m_since;
};

} // namespace korvel::test
