/*
 * Checks that font fallbacks follow the chosen language, that text styles are snapshots, that a
 * Theme reacts to its switches, and that focus rings appear for keyboard use and vanish for the
 * pointer. The typography and theme tests work on local objects. The focus test sends real events
 * to a window and reads the shared FocusVisible instance, so it first brings that instance into a
 * known state.
 */
#include "core/theme/app_typography.h"
#include "core/theme/focus_visible.h"
#include "core/theme/theme.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace korvel;

class TypographyAndFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fallbackListFollowsTheLanguage() {
        AppTypography typography;
        const QStringList general = typography.fallbackFontFamilies();
        QCOMPARE(general.last(), QStringLiteral("sans-serif"));
        // Fallback fonts are tried in order, so the generic family has to come last, after the
        // named ones.
        QCOMPARE(general.at(general.size() - 2), QStringLiteral("Noto Sans CJK JP"));
        QCOMPARE(typography.useLanguage(QStringLiteral("ZH")), QStringLiteral("zh"));
        const QStringList chinese = typography.fallbackFontFamilies();
        // Simplified Chinese adds one family and puts it ahead of the Japanese one. Many
        // characters exist in both fonts, and the earlier font decides which shapes are drawn.
        QCOMPARE(chinese.size(), general.size() + 1);
        QVERIFY(chinese.indexOf(QStringLiteral("Noto Sans CJK SC")) <
                chinese.indexOf(QStringLiteral("Noto Sans CJK JP")));
        // Going from "zh" to "zh-Hant" gives back the general list exactly, so the list is worked
        // out anew for each language and additions do not pile up.
        typography.useLanguage(QStringLiteral("zh-Hant"));
        QCOMPARE(typography.fallbackFontFamilies(), general);
        typography.useLanguage(QStringLiteral("ko"));
        QVERIFY(typography.fallbackFontFamilies().contains(QStringLiteral("Noto Sans CJK KR")));
    }

    void stylesKeepTheListTheyWereBuiltWith() {
        AppTypography typography;
        // This is a copy. The language change further down must show in newly requested styles and
        // leave this one as it was.
        const AppTextStyles before = typography.styles();
        QCOMPARE(before.bodyMedium.font.families().first(), QStringLiteral("Inter"));
        QCOMPARE(before.bodyMedium.font.pixelSize(), 16);
        QCOMPARE(before.bodyMedium.lineHeight, 1.5);
        QCOMPARE(before.briefingMicroBadge.font.weight(), QFont::Black);
        // A style with letter spacing "not set" inherits it.
        QVERIFY(!(before.appBarTitle.font.resolveMask() & QFont::LetterSpacingResolved));
        QVERIFY(before.buttonPrimary.font.resolveMask() & QFont::LetterSpacingResolved);
        typography.useLanguage(QStringLiteral("ko"));
        QVERIFY(!before.bodyMedium.font.families().contains(QStringLiteral("Noto Sans CJK KR")));
        QVERIFY(typography.styles().bodyMedium.font.families().contains(QStringLiteral("Noto Sans CJK KR")));
    }

    void themePicksRolesByBrightnessAndContrast() {
        Theme theme(Brand::murello);
        QSignalSpy changed(&theme, &Theme::appearanceChanged);
        QCOMPARE(theme.roles().utilityAction, argb(0xFF1D4ED8));
        theme.setDark(true);
        QCOMPARE(theme.roles().utilityAction, argb(0xFF93C5FD));
        theme.setHighContrast(true);
        QCOMPARE(theme.roles().accent, highContrastColorScheme(true).primary);
        QCOMPARE(theme.scheme().surface, highContrastColorScheme(true).surface);
        theme.setHighContrast(true);
        // Two signals for three calls: turning dark on and high contrast on each count once, and
        // setting high contrast to the value it already has emits nothing.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(theme.duration(), 200);
        theme.setAnimationsDisabled(true);
        QCOMPARE(theme.duration(), 0);
        // Disabling animations brings the general duration to 0 but leaves the page transition's
        // at 250.
        QCOMPARE(theme.pageForwardDuration(), 250);
    }

    void focusVisibleFollowsKeyboardAndPointer() {
        QWindow window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FocusVisible* visible = FocusVisible::instance();
        // The click hides the rings whatever state the shared instance was in before this test.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!visible->value());
        // Modifiers alone and shortcuts leave the rings hidden.
        QTest::keyClick(&window, Qt::Key_Control);
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
        QTest::keyClick(&window, Qt::Key_Meta);
        QVERIFY(!visible->value());
        // Shift with Tab still counts as keyboard navigation, although the shortcuts with Control
        // and Alt above do not.
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(visible->value());
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!visible->value());
        QTest::keyClick(&window, Qt::Key_Space);
        QVERIFY(visible->value());
    }
};

KORVEL_TEST_CLASS(TypographyAndFocusTest);
#include "tst_typography_and_focus.moc"
