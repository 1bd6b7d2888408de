/*
 * Checks the two functions that keep a note within 200 UTF-16 units. fitNoteEdit compares the text
 * before and after an edit; capNoteText has a single text and cuts its end. Both must leave
 * surrogate pairs whole.
 */
#include "features/downloads/domain/state/note_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// One character but two UTF-16 units, so 198 letters plus this make exactly 200.
const QString smile = QString::fromUcs4(U"\U0001F600");

QString filled(qsizetype units) {
    return QString(units, u'a');
}

} // namespace

class NoteTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitsEditsWithinTheLimit_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");

        QTest::newRow("short edit stays") << QStringLiteral("ab") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("typing into a full note is refused")
            << filled(200) << filled(100) + u'x' + filled(100) << filled(200);
        // The paste between x and y is cut, not the text around it: 1 + 198 + 1 = 200.
        QTest::newRow("a long paste keeps its beginning")
            << QStringLiteral("xy") << u'x' + QString(1'000'000, u'p') + u'y' << u'x' + QString(198, u'p') + u'y';
        QTest::newRow("an emoji at the limit is kept whole")
            << filled(198) << filled(198) + smile << filled(198) + smile;
        QTest::newRow("an emoji beyond the limit is refused whole")
            << filled(199) << filled(199) + smile << filled(199);
        QTest::newRow("deleting from a full note works") << filled(200) << filled(199) << filled(199);
    }

    void fitsEditsWithinTheLimit() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QCOMPARE(fitNoteEdit(before, after), expected);
    }

    void capNeverEndsInHalfAPair() {
        // 199 + 2 units pass the limit by one, and a cut at 200 would split the pair, so the whole
        // emoji goes.
        QCOMPARE(capNoteText(filled(199) + smile + u'z'), filled(199));
        QCOMPARE(capNoteText(filled(198) + smile + u'z'), filled(198) + smile);
        // Only two units long, so nothing is cut: an unpaired surrogate already in the text stays.
        const QString lone = QString(QChar(0xD800)) + u'\u0007';
        QCOMPARE(capNoteText(lone), lone);
    }
};

KORVEL_TEST_CLASS(NoteTextTest);
#include "tst_note_text.moc"
