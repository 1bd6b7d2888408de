/*
 * Draws pairs of plain pictures that differ by a few dark rectangles and checks what the picture
 * comparison says of each pair. A data row holds the rectangles and the expected answer; the test
 * draws one picture without them and one with them.
 */
#include "picture_motion.h"
#include "support/test_registry.h"

#include <QPainter>
#include <QTest>

using namespace korvel::test;

namespace {

// A light picture with a dark mark in each of `marks`.
QImage drawn(const QList<QRect>& marks) {
    QImage picture(360, 300, QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 240));
    QPainter painter(&picture);
    for (const QRect& mark : marks)
        painter.fillRect(mark, QColor(20, 20, 20));
    return picture;
}

} // namespace

class RoadPicturesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameButForCaret_data() {
        QTest::addColumn<QList<QRect>>("changes");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << QList<QRect>{} << true;
        QTest::newRow("a caret") << QList<QRect>{{40, 100, 2, 18}} << true;
        QTest::newRow("a speck on a corner") << QList<QRect>{{0, 44, 1, 1}} << true;
        QTest::newRow("a caret and a speck") << QList<QRect>{{40, 100, 1, 18}, {0, 44, 2, 2}} << true;
        // Nine changed pixels in a block already count as motion, while the 2x2 speck above does
        // not.
        QTest::newRow("a blob") << QList<QRect>{{10, 10, 3, 3}} << false;
        QTest::newRow("two specks apart") << QList<QRect>{{0, 44, 1, 1}, {200, 250, 1, 1}} << false;
        QTest::newRow("a line of text") << QList<QRect>{{40, 100, 60, 14}} << false;
        QTest::newRow("a bar too tall for a caret") << QList<QRect>{{40, 100, 2, 60}} << false;
        QTest::newRow("two carets") << QList<QRect>{{40, 100, 1, 18}, {200, 100, 1, 18}} << false;
    }
    // A caret's blink and an antialiased speck are not motion; anything else is.
    void sameButForCaret() {
        QFETCH(QList<QRect>, changes);
        QFETCH(bool, same);
        // Unqualified, the name would find this slot, which takes no arguments.
        QCOMPARE(korvel::test::sameButForCaret(drawn({}), drawn(changes)), same);
        // Swapped, the pair must give the same answer: a mark that vanishes counts like one that
        // appears.
        QCOMPARE(korvel::test::sameButForCaret(drawn(changes), drawn({})), same);
    }
};

KORVEL_TEST_CLASS(RoadPicturesTest);

#include "tst_road_pictures.moc"
