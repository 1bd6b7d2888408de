/*
 * Opens the note editor in a window, works it with keys and clicks, and checks the optional text
 * its task ends with. openEditor() starts the dialog and keeps the pending task; the test then
 * edits, closes the dialog in one of its ways and moves the task into waitTask() for the answer. A
 * saved note gives a text, which may be empty, while Escape gives nothing.
 */
#include "features/option_sheets/presentation/note_editor_dialog.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "sheet_shots.h"

#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// One character, but beyond U+FFFF, so it takes two UTF-16 units in a QString and two places of
// the note's 200.
const QString smile = QString::fromUcs4(U"\U0001F600");

// The field belongs to the view and is null when the editor did not appear, so tests check it
// first. The task can be awaited once, by moving it out.
struct OpenEditor {
    std::unique_ptr<QQuickView> view;
    QCoro::Task<std::optional<QString>> result;
    QQuickItem* field = nullptr;
};

// The task is started but not awaited, since it ends only when the dialog closes and the test
// still has to do that. Moving the view's pointer into the result leaves the view where it is, so
// the field stays valid.
OpenEditor openEditor(const QString& initial, bool dark = false) {
    auto view = makeView(kThemedHostScene, {{QStringLiteral("dark"), dark}});
    auto result = NoteEditorDialog::show(view->rootObject(), initial);
    QQuickItem* field = waitForItem(*view, QStringLiteral("note-editor-field"));
    return {std::move(view), std::move(result), field};
}

// Sends one key click per character to the window, which passes it to the item with focus. A
// character outside Latin-1 would become 0, so this is for plain text only; the emoji goes in
// another way.
void typeInto(QQuickView& view, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(&view, c.toLatin1());
}

QString counterOf(QQuickView& view) {
    return findItem(view.contentItem(), QStringLiteral("note-editor-counter"))->property("text").toString();
}

} // namespace

// The note editor on screen: what it returns for each way of closing it,
// and the limit it keeps while the user types.
class NoteEditorDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    void ctrlEnterSavesTheTextAsTyped() {
        OpenEditor editor = openEditor(QStringLiteral("Old"));
        QVERIFY(editor.field);
        // Keys go to whichever item has focus, so typing before this would be lost.
        QTRY_VERIFY(editor.field->hasActiveFocus());
        QTest::keyClick(editor.view.get(), Qt::Key_End);
        // Return alone starts a new line; only with Ctrl, as below, does it save. The two blanks
        // after "two" have to come back untrimmed.
        QTest::keyClick(editor.view.get(), Qt::Key_Return);
        typeInto(*editor.view, QStringLiteral("two  "));
        QVERIFY(saveWindowShot(*editor.view, QStringLiteral("/tmp/shots/option_sheets/note_editor.png")));
        QTest::keyClick(editor.view.get(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(waitTask(std::move(editor.result)), std::optional<QString>(QStringLiteral("Old\ntwo  ")));
    }

    void clearEmptiesWithoutClosing() {
        OpenEditor editor = openEditor(QStringLiteral("Keep me"));
        QVERIFY(editor.field);
        click(findItem(editor.view->contentItem(), QStringLiteral("note-editor-clear")));
        QTRY_COMPARE(editor.field->property("text").toString(), QString());
        QVERIFY(findItem(editor.view->contentItem(), QStringLiteral("note-editor-field")));
        click(findItem(editor.view->contentItem(), QStringLiteral("note-editor-save")));
        // An emptied note that is saved is a value holding an empty text, unlike the nullopt of a
        // dismissed editor, so a caller can tell deleting a note from leaving it alone.
        QCOMPARE(waitTask(std::move(editor.result)), std::optional<QString>(QString()));
    }

    void escapeReturnsNothing() {
        OpenEditor editor = openEditor(QStringLiteral("Note"));
        QVERIFY(editor.field);
        typeInto(*editor.view, QStringLiteral("changed"));
        QTest::keyClick(editor.view.get(), Qt::Key_Escape);
        // The typed text is dropped: the answer is nothing, not the old note.
        QCOMPARE(waitTask(std::move(editor.result)), std::nullopt);
    }

    // A full note takes no more; deleting makes room again, and an emoji
    // goes in whole or not at all.
    void aFullNoteRefusesTyping() {
        // 199 letters and a different last one make exactly 200, so a refused key that pushed out
        // or replaced the last character would show.
        OpenEditor editor = openEditor(QString(199, u'a') + u'b');
        QVERIFY(editor.field);
        QTRY_VERIFY(editor.field->hasActiveFocus());
        QCOMPARE(counterOf(*editor.view), QStringLiteral("200/200"));
        QTest::keyClick(editor.view.get(), Qt::Key_End, Qt::ControlModifier);
        typeInto(*editor.view, QStringLiteral("x"));
        QTRY_COMPARE(editor.field->property("text").toString(), QString(199, u'a') + u'b');
        QTRY_COMPARE(editor.field->property("cursorPosition").toInt(), 200);
        QTest::keyClick(editor.view.get(), Qt::Key_Backspace);
        // After the backspace 199 units are left and the emoji needs two, which would make 201. It
        // is refused whole; taking one unit would leave half a surrogate pair. The insert is
        // called directly because key clicks cannot carry it.
        QMetaObject::invokeMethod(editor.field, "insert", Q_ARG(int, 199), Q_ARG(QString, smile));
        QTRY_COMPARE(editor.field->property("text").toString(), QString(199, u'a'));
        QTest::keyClick(editor.view.get(), Qt::Key_Backspace);
        // Now 198 and 2 make exactly 200, so the emoji fits. The counter shows 200 for 199 visible
        // characters, as it counts UTF-16 units.
        QMetaObject::invokeMethod(editor.field, "insert", Q_ARG(int, 198), Q_ARG(QString, smile));
        QTRY_COMPARE(editor.field->property("text").toString(), QString(198, u'a') + smile);
        QCOMPARE(counterOf(*editor.view), QStringLiteral("200/200"));
        click(findItem(editor.view->contentItem(), QStringLiteral("note-editor-save")));
        QCOMPARE(waitTask(std::move(editor.result)), std::optional<QString>(QString(198, u'a') + smile));
    }

    void screenshots_data() { addShotThemeRows(); }
    // The editor with a note of two lines, one of them a path, for a look in
    // both themes and mirrored in Arabic; run again with QT_SCALE_FACTOR=1.5
    // for the scaled set.
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Destroys the old translations before the new ones are built, and before the editor is
        // created in that language.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>(language);
        OpenEditor editor = openEditor(QStringLiteral("Watch before Friday\nKeep in /home/me/Videos"), dark);
        QVERIFY(editor.field);
        QTRY_VERIFY(editor.field->hasActiveFocus());
        QVERIFY(waitForStillWindow(editor.view.get()));
        QVERIFY(saveWindowShot(*editor.view, QStringLiteral("/tmp/shots/option_sheets/note_editor_") +
                                                 shotSuffix(*editor.view) + QStringLiteral(".png")));
        // Closing the editor lets its task end while the view is still there.
        QTest::keyClick(editor.view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(editor.result)), std::nullopt);
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>();
    }
};

KORVEL_TEST_CLASS(NoteEditorDialogTest);
#include "tst_note_editor_dialog.moc"
