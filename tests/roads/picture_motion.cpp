/*
 * Compares screen pictures pixel by pixel, either as two looks that should match or as a series of
 * looks passed in one at a time. The two classes each keep a reference picture between calls and
 * measure every new look against it with the mean difference. They first convert each look to
 * 32-bit pixels, which that measurement relies on.
 */
#include "picture_motion.h"

#include <QHash>
#include <QList>

namespace korvel::test {

namespace {

// Both pictures show something and can be set side by side.
bool comparable(const QImage& left, const QImage& right) {
    return !left.isNull() && !right.isNull() && left.size() == right.size();
}

} // namespace

// Rows are read as QRgb, so both pictures must be 32-bit and contain the whole area. An empty area
// yields 1.0, as if wholly different.
double meanDifference(const QImage& left, const QImage& right, const QRect& area) {
    qint64 sum = 0;
    qint64 samples = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3) {
        const auto* a = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = area.left(); x <= area.right(); x += 3) {
            sum += qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x])) +
                   qAbs(qBlue(a[x]) - qBlue(b[x]));
            samples += 3;
        }
    }
    return samples == 0 ? 1.0 : double(sum) / double(samples) / 255.0;
}

namespace {

bool caretSized(const QRect& area) {
    return area.width() <= 2 && area.height() >= 10 && area.height() <= 40;
}

bool speckSized(const QRect& area) {
    return area.width() <= 2 && area.height() <= 2;
}

} // namespace

bool sameButForCaret(const QImage& left, const QImage& right) {
    if (left.size() != right.size())
        return false;
    const QImage a = left.convertToFormat(QImage::Format_RGB32);
    const QImage b = right.convertToFormat(QImage::Format_RGB32);
    // A caret changes at most 2 x 40 pixels and a speck 2 x 2.
    constexpr qsizetype mostChanged = 84;
    QList<QPoint> changed;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The comma appends the point before the size is tested, so the 85th changed pixel ends
        // the comparison.
        for (int x = 0; x < a.width(); ++x)
            if (rowA[x] != rowB[x] && (changed.append(QPoint(x, y)), changed.size() > mostChanged))
                return false;
    }
    if (changed.isEmpty())
        return true;
    // A caret's column holds at least half of its ten or more pixels; a
    // speck's holds one or two.
    QHash<int, int> perColumn;
    for (const QPoint& point : changed)
        ++perColumn[point.x()];
    QRect caret;
    QRect speck;
    // Each group grows into one bounding box, so two specks far apart make a box too large to
    // pass.
    for (const QPoint& point : changed)
        (perColumn.value(point.x()) >= 5 ? caret : speck) |= QRect(point, QSize(1, 1));
    return (caret.isEmpty() || caretSized(caret)) && (speck.isEmpty() || speckSized(speck));
}

bool MovingPicture::keptMoving(const QImage& now) {
    const QImage picture = now.convertToFormat(QImage::Format_RGB32);
    if (!comparable(m_mark, picture)) {
        m_mark = picture;
        return false;
    }
    // The mark stays put until the threshold is passed, so slow drift adds up over several looks.
    if (meanDifference(m_mark, picture, picture.rect()) > m_least) {
        m_mark = picture;
        ++m_moves;
    }
    return m_moves >= 2;
}

bool StillPicture::heldStill(const QImage& now) {
    const QImage picture = now.convertToFormat(QImage::Format_RGB32);
    // The first look meets a null mark and lands here, which starts the timer before elapsed() is
    // ever read.
    if (!comparable(m_mark, picture) || meanDifference(m_mark, picture, picture.rect()) >= m_most) {
        m_mark = picture;
        m_since.start();
        return false;
    }
    return m_since.elapsed() >= m_forMs;
}

} // namespace korvel::test
