/*
 * Drives the download manager's search field in a real QML window with mouse and key events, then
 * compares what is on screen with the manager's query. Text typed into the field reaches the
 * manager, and a query set on the manager shows up in the field. The tests cover when the field
 * folds, what its button and Escape do, and how it behaves in the Dunvale row and in a narrow
 * toolbar. Each test builds its own window, so no query or focus carries over.
 */
#include "core/l10n/app_localizations.h"
#include "home_view_fixture.h"
#include "support/english_translations.h"
#include "support/test_registry.h"

#include <QQuickItem>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The manager's toolbar on screen, with the parts of its search at hand.
struct SearchOnScreen {
    // Declared before the view so that it is destroyed after it: the QML holds a pointer to this
    // manager.
    ManagerFixture manager;
    std::unique_ptr<QQuickView> view;
    // Found by object name in the view's item tree, which owns them; they are null if a name is
    // missing and must not outlive the view.
    QQuickItem* shell = nullptr;
    QQuickItem* field = nullptr;
    QQuickItem* toggle = nullptr;
    QQuickItem* clearOrClose = nullptr;
    QQuickItem* controls = nullptr;

    explicit SearchOnScreen(Brand brand, QSize size = {1200, 600})
        : manager(30, brand)
    {
        view = showHomeQml(QStringLiteral("DownloadManager.qml"),
                           {{QStringLiteral("manager"), QVariant::fromValue(manager.manager.get())}}, size);
        setHomeViewDark(*view, false);
        QQuickItem* root = view->rootObject();
        shell = root->findChild<QQuickItem*>(QStringLiteral("download_search_shell"));
        field = root->findChild<QQuickItem*>(QStringLiteral("download_search_field"));
        toggle = root->findChild<QQuickItem*>(QStringLiteral("download_search_toggle"));
        clearOrClose = root->findChild<QQuickItem*>(QStringLiteral("download_search_clear_or_close"));
        controls = root->findChild<QQuickItem*>(QStringLiteral("download_manager_controls"));
    }

    bool open() const { return shell->property("expanded").toBool(); }
    QString buttonLabel() const { return clearOrClose->property("text").toString(); }
    QString query() const { return manager.manager->searchQuery(); }

    // Sends the press to the item's centre in window coordinates, so whatever lies on top there
    // receives it. An item 210 by 40 is pressed at its local point (105, 20).
    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // The keys go to the window and from there to the focused item, so the field needs focus
    // first. Only Latin-1 text works, since toLatin1() gives 0 for other characters.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    }
    // Another control takes the focus.
    void focusElsewhere()
    {
        // Moves focus without a mouse press, which keeps this apart from the case where a press
        // outside the field ends the search.
        view->rootObject()->findChild<QQuickItem*>(QStringLiteral("filter_toggle"))->forceActiveFocus();
    }
};

QString searchEnglish(const char* key) { return AppLocalizations::tr(QString::fromLatin1(key)); }

} // namespace

class DownloadSearchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;
private Q_SLOTS:
    // Held for the whole class, because the expected labels are looked up through the same
    // translations as the ones on screen.
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    // Folded while idle; the toggle opens and focuses it; blanks are no
    // query, so it folds again when focus leaves; a query keeps it open.
    void foldsWhileIdleAndOpensOnTheToggle()
    {
        SearchOnScreen s(Brand::korvel);
        QVERIFY(s.shell && s.field && s.toggle && s.clearOrClose);
        QVERIFY(!s.open());
        // Polled, since the width may still be settling after the view appears.
        QTRY_COMPARE(s.shell->width(), 38.0);
        shootHomeView(*s.view, QStringLiteral("search_folded"));

        s.click(s.toggle);
        QTRY_VERIFY(s.field->hasActiveFocus());
        QVERIFY(s.open());
        QTRY_COMPARE(s.shell->width(), 320.0);
        s.type(QStringLiteral("   "));
        // The field holds three blanks but the query is trimmed to nothing, so the button offers
        // to close rather than to clear.
        QCOMPARE(s.query(), QString());
        QCOMPARE(s.buttonLabel(), searchEnglish("common.close"));
        s.focusElsewhere();
        QTRY_VERIFY(!s.open());

        QMetaObject::invokeMethod(s.view->rootObject(), "focusSearch");
        QTRY_VERIFY(s.field->hasActiveFocus());
        // Empties the field first, so that blanks typed earlier cannot mix with the next text.
        s.field->setProperty("text", QString());
        s.type(QStringLiteral(" clip number 1 "));
        QCOMPARE(s.query(), QStringLiteral("clip number 1"));
        // The match is on part of the name: "clip number 1" is found in number 1 and in the ten
        // from 10 to 19, but not in number 21.
        QCOMPARE(s.manager.manager->shownCount(), 11); // 1 and 10..19
        QCOMPARE(s.buttonLabel(), searchEnglish("common.clear"));
        s.focusElsewhere();
        QVERIFY(!s.field->hasActiveFocus());
        QVERIFY(s.open());
        shootHomeView(*s.view, QStringLiteral("search_open_with_query"));
    }

    // The button clears and keeps focus, then, empty, lets focus go and
    // folds; Escape does the same, and so does a press outside the field.
    void clearOrCloseThenFold()
    {
        SearchOnScreen s(Brand::korvel);
        s.click(s.toggle);
        QTRY_VERIFY(s.field->hasActiveFocus());
        s.type(QStringLiteral("clip"));
        // With text present, the first press only clears. The second finds the field empty, so it
        // releases the focus and folds.
        s.click(s.clearOrClose);
        QCOMPARE(s.field->property("text").toString(), QString());
        QCOMPARE(s.query(), QString());
        QVERIFY(s.field->hasActiveFocus());
        QVERIFY(s.open());
        s.click(s.clearOrClose);
        QVERIFY(!s.field->hasActiveFocus());
        QVERIFY(!s.open());

        s.click(s.toggle);
        QTRY_VERIFY(s.field->hasActiveFocus());
        s.type(QStringLiteral("x"));
        // Escape takes the same two steps: the first removes "x" and leaves the field open, the
        // second folds it.
        QTest::keyClick(s.view.get(), Qt::Key_Escape);
        QCOMPARE(s.query(), QString());
        QVERIFY(s.open());
        QTest::keyClick(s.view.get(), Qt::Key_Escape);
        QVERIFY(!s.open());

        // A press anywhere else lets the focus go, and the empty field folds.
        s.click(s.toggle);
        QTRY_VERIFY(s.field->hasActiveFocus());
        // A fixed point in the 1200 by 600 window that has to lie outside the field; a layout
        // change that moves the field there would break this step.
        QTest::mouseClick(s.view.get(), Qt::LeftButton, {}, QPoint(300, 66));
        QVERIFY(!s.field->hasActiveFocus());
        QVERIFY(!s.open());
    }

    // A search the screen sets opens the field; one it clears folds the
    // unfocused field.
    void followsTheFilterSearch()
    {
        SearchOnScreen s(Brand::korvel);
        // The field is never focused in this test, so the query alone decides whether it is open.
        s.manager.manager->setSearchQuery(QStringLiteral("clip"));
        QTRY_VERIFY(s.open());
        QCOMPARE(s.field->property("text").toString(), QStringLiteral("clip"));
        s.manager.manager->setSearchQuery(QString());
        QCOMPARE(s.field->property("text").toString(), QString());
        QTRY_VERIFY(!s.open());
    }

    // The Dunvale row keeps its narrower field open, with no button while empty.
    void dunvaleRowStaysOpen()
    {
        SearchOnScreen s(Brand::dunvale);
        QVERIFY(s.open());
        QTRY_COMPARE(s.shell->width(), 210.0);
        QCOMPARE(s.shell->height(), 40.0);
        QVERIFY(!s.clearOrClose->isVisible());
        QCOMPARE(s.field->property("placeholderText").toString(), searchEnglish("common.search"));
        // The field can be pressed directly, as this row has no folded state to open first.
        s.click(s.field);
        s.type(QStringLiteral("a"));
        QVERIFY(s.clearOrClose->isVisible());
        s.click(s.clearOrClose);
        QVERIFY(!s.clearOrClose->isVisible());
        QVERIFY(s.open());
        shootHomeView(*s.view, QStringLiteral("search_dunvale_row"));
    }

    // Too narrow a toolbar shows its trailing controls, or the search while
    // it is in use.
    void overflowKeepsTheSearchInUseInView()
    {
        // The window is narrower than the 320 the open search takes, so the controls cannot all
        // fit.
        SearchOnScreen s(Brand::korvel, {220, 600});
        const auto contentX = [&s] { return s.controls->property("contentX").toReal(); };
        // The furthest the row can scroll: content 500 wide in a view 200 wide would give 300.
        // Zero or less means that nothing overflows.
        const auto scrollEnd = [&s] {
            return s.controls->property("contentWidth").toReal() - s.controls->width();
        };
        // Must come first: without overflow the scroll end could be 0, and the positions compared
        // below would no longer differ.
        QTRY_VERIFY2(scrollEnd() > 0, qPrintable(QString::number(scrollEnd())));
        QTRY_COMPARE(contentX(), scrollEnd());
        QMetaObject::invokeMethod(s.view->rootObject(), "focusSearch");
        QTRY_VERIFY(s.field->hasActiveFocus());
        // Using the search scrolls the row back to its start, where the field is.
        QTRY_COMPARE(contentX(), 0.0);
        shootHomeView(*s.view, QStringLiteral("search_narrow_toolbar_focused"));
        s.focusElsewhere();
        // No query was typed, so losing focus ends the use of the search and the trailing controls
        // come back.
        QTRY_COMPARE(contentX(), scrollEnd());
    }
};

KORVEL_TEST_CLASS(DownloadSearchTest);
#include "tst_download_search.moc"
