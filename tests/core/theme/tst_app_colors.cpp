/*
 * Pins the colours, contrast rules and corner radii of the four brands, so that a changed constant
 * or derivation shows up as a failed comparison. The checks go from the raw palettes and schemes
 * to the semantic roles built for a brand, brightness and contrast, and then to the page controls
 * that a Theme derives from those roles. Colours are mostly compared as AARRGGBB text through
 * hex(), which makes a failure readable. Several tests loop over brands and modes to check
 * relations between fields instead of fixed values.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_radius.h"
#include "core/theme/theme.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// Lets a Brand travel in a QVariant, which the QTest data columns and QFETCH need. The macro has
// to stand outside any namespace and use the fully qualified name.
Q_DECLARE_METATYPE(korvel::Brand)

namespace {
// Gives the colour as eight digits, alpha first. Padding matters for small alphas: white at alpha
// 0x0F prints as seven digits, "FFFFFFF", and becomes "0FFFFFFF".
QString hex(const QColor& c) {
    return QString::number(c.rgba(), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}
} // namespace

class AppColorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void palettesAndSchemes() {
        QCOMPARE(hex(brandColors(Brand::korvel).brand), QStringLiteral("FF8D021F"));
        QCOMPARE(hex(brandColors(Brand::murello).homeDarkControlBorder), QStringLiteral("24FFFFFF"));
        // The Dunvale palette and dark scheme are separate constants.
        QCOMPARE(hex(brandColors(Brand::dunvale).darkBase), QStringLiteral("FF06111F"));
        QCOMPARE(hex(darkColorScheme(Brand::dunvale).surface), QStringLiteral("FF141414"));
        // For Korvel the download colour and the call-to-action fill are equal, while for Dunvale
        // they must differ. The roles test relies on that difference.
        QCOMPARE(hex(brandColors(Brand::korvel).downloadAction), hex(brandColors(Brand::korvel).ctaFill));
        QVERIFY(brandColors(Brand::dunvale).downloadAction != brandColors(Brand::dunvale).ctaFill);
        // Fractional alphas keep their fraction (to QColor's 16 bits) and
        // round to the nearest 8-bit value where 8 bits are stored.
        QVERIFY(qAbs(brandColors(Brand::korvel).ctaHoverOverlayLight.alphaF() - 0.08f) < 1e-4f);
        // 0.08 of 255 is 20.4, which rounds to 20, or 0x14.
        QCOMPARE(qAlpha(brandColors(Brand::korvel).ctaHoverOverlayLight.rgba()), 0x14);
        QCOMPARE(qAlpha(brandColors(Brand::dunvale).ctaHighlight.rgba()), 0x38);
        QCOMPARE(qAlpha(brandColors(Brand::dunvale).ctaHoverOverlayLight.rgba()), 0x0F);
        for (const Brand brand : {Brand::korvel, Brand::murello, Brand::ostrane}) {
            // The optional fields are absent, not black or transparent.
            QVERIFY(!brandColors(brand).railBackground.isValid());
            // An unset QColor would print through hex() as opaque black, so a text comparison
            // could not tell the two apart; isValid() can.
            QVERIFY(!brandColors(brand).lightItemHover.isValid());
            QCOMPARE(brandColors(brand).homeDarkTextSecondary, brandColors(brand).homeDarkTextMuted);
            QCOMPARE(hex(AppColors::toneColors(brand, false).surface1), QStringLiteral("FFFFFFFF"));
            QCOMPARE(hex(AppColors::toneColors(brand, false).elevated), QStringLiteral("FFFFFFFF"));
        }
        // Dunvale is left out of the loop above because it does set a rail background.
        QCOMPARE(hex(brandColors(Brand::dunvale).railBackground), QStringLiteral("FF061A47"));
        QCOMPARE(hex(AppColors::toneColors(Brand::korvel, true).surface1), QStringLiteral("FF202127"));
        QCOMPARE(hex(AppColors::toneColors(Brand::murello, true).statusPaused), QStringLiteral("FFFBBF24"));
    }

    void roles() {
        const auto korvelLight = AppColors::rolesFor(Brand::korvel, false);
        const auto korvelDark = AppColors::rolesFor(Brand::korvel, true);
        QCOMPARE(hex(korvelLight.accent), QStringLiteral("FF8D021F"));
        QCOMPARE(hex(korvelDark.focus), QStringLiteral("FFF08EA0"));
        const auto murelloDark = AppColors::rolesFor(Brand::murello, true);
        QCOMPARE(hex(murelloDark.utilityAction), QStringLiteral("FF93C5FD"));
        QCOMPARE(hex(murelloDark.accent), QStringLiteral("FF1A73E8"));
        QCOMPARE(hex(murelloDark.brandStrong), QStringLiteral("FF8DD6FF"));
        QCOMPARE(hex(AppColors::rolesFor(Brand::ostrane, false).accent), QStringLiteral("FF1D4ED8"));
        // These relations must hold in all sixteen combinations of brand, brightness and contrast,
        // so a new mode cannot quietly separate the focus colour from the utility action or the
        // secondary text from the muted text.
        for (const Brand brand : {Brand::korvel, Brand::murello, Brand::ostrane, Brand::dunvale}) {
            for (const bool dark : {false, true}) {
                for (const bool highContrast : {false, true}) {
                    const auto r = AppColors::rolesFor(brand, dark, highContrast);
                    QCOMPARE(r.focus, r.utilityAction);
                    QCOMPARE(r.textSecondary, r.textMuted);
                    QCOMPARE(r.downloadAction, brandColors(brand).ctaFill);
                }
            }
            // High contrast replaces the brand's accent and background with those of the shared
            // scheme, so the expected values do not depend on the brand.
            const auto hc = AppColors::rolesFor(brand, false, true);
            QCOMPARE(hc.accent, highContrastColorScheme(false).primary);
            QCOMPARE(hc.background, highContrastColorScheme(false).surface);
            QCOMPARE(hex(hc.success), QStringLiteral("FF166534"));
        }
        // The role differs from the getter for Dunvale: ctaFill against downloadAction.
        QCOMPARE(hex(AppColors::rolesFor(Brand::dunvale, false).onDownloadAction),
                 QStringLiteral("FFFFFFFF"));
        QCOMPARE(hex(AppColors::onDownloadAction(Brand::dunvale)), QStringLiteral("FF07111F"));
        QCOMPARE(hex(AppColors::onDownloadAction(Brand::korvel)), QStringLiteral("FFFFFFFF"));
    }

    // Each row holds a colour, its contrast ratio against white and against the dark text colour,
    // and the foreground that must win, which is the one with the higher ratio. For Murello 8.84
    // beats 2.14, so the dark text is expected.
    void contrast_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<double>("whiteRatio");
        QTest::addColumn<double>("darkRatio");
        QTest::addColumn<QRgb>("foreground");
        QTest::newRow("korvel") << QRgb(0xFFD73555) << 4.64 << 4.09 << QRgb(0xFFFFFFFF);
        QTest::newRow("murello") << QRgb(0xFF03BEFE) << 2.14 << 8.84 << QRgb(0xFF07111F);
        QTest::newRow("ostrane") << QRgb(0xFF4EA1FF) << 2.67 << 7.09 << QRgb(0xFF07111F);
        QTest::newRow("dunvale cta") << QRgb(0xFF0865F2) << 5.06 << 3.75 << QRgb(0xFFFFFFFF);
        QTest::newRow("white") << QRgb(0xFFFFFFFF) << 1.0 << 19.0 << QRgb(0xFF07111F);
        QTest::newRow("black") << QRgb(0xFF000000) << 21.0 << 1.1 << QRgb(0xFFFFFFFF);
    }
    void contrast() {
        QFETCH(QRgb, colour);
        QFETCH(double, whiteRatio);
        QFETCH(double, darkRatio);
        QFETCH(QRgb, foreground);
        const QColor c = argb(colour);
        // The rows hold rounded ratios, so a difference below 0.1 is accepted.
        QVERIFY(qAbs(AppColors::contrastRatio(argb(0xFFFFFFFF), c) - whiteRatio) < 0.1);
        QVERIFY(qAbs(AppColors::contrastRatio(argb(0xFF07111F), c) - darkRatio) < 0.1);
        QCOMPARE(AppColors::readableForeground(c).rgba(), foreground);
    }

    void contrastTieGoesToWhite() {
        // Search the grey ramp for the step where the two ratios cross and
        // check that equal ratios would pick white: below the crossing white
        // wins, and ratios are symmetric in their arguments.
        const QColor white = argb(0xFFFFFFFF), dark = argb(0xFF07111F);
        QCOMPARE(AppColors::contrastRatio(white, dark), AppColors::contrastRatio(dark, white));
        int crossing = -1;
        // As the grey gets lighter its contrast with white falls and its contrast with the dark
        // colour rises, so the first step that satisfies the test is the crossing. The comparison
        // is strict, so an equal pair would still count on white's side.
        for (int g = 0; g < 256; ++g) {
            const QColor c(g, g, g);
            if (AppColors::contrastRatio(white, c) < AppColors::contrastRatio(dark, c)) {
                crossing = g;
                break;
            }
        }
        // This rejects -1, where no crossing was found, and also 0, which would make the channel
        // value crossing - 1 negative below.
        QVERIFY(crossing > 0);
        QCOMPARE(AppColors::readableForeground(QColor(crossing - 1, crossing - 1, crossing - 1)), white);
        QCOMPARE(AppColors::readableForeground(QColor(crossing, crossing, crossing)), dark);
    }

    void radii() {
        const AppRadius korvel = AppRadius::forBrand(Brand::korvel);
        // One sum covers five radii. The settings rows below fix the card and the input at 3 each,
        // which leaves 9 for the button, dialog and chip together.
        QCOMPARE(korvel.input + korvel.card + korvel.button + korvel.dialog + korvel.chip, 15.0);
        const AppRadius murello = AppRadius::forBrand(Brand::murello);
        QCOMPARE(murello.button, 999.0);
        QCOMPARE(murello.chip, 999.0);
        QCOMPARE(murello.input, 8.0);
        const AppRadius dunvale = AppRadius::forBrand(Brand::dunvale);
        QCOMPARE(dunvale.dialog, 14.0);
        QCOMPARE(dunvale.chip, 8.0);
        QCOMPARE(dunvale.checkbox, 2.0);
    }

    // The corners the settings screen draws: cards (rows, notes, the
    // stepper, the saved notice) and inputs (the inline dropdown).
    void settingsRadiiPerBrand_data() {
        // These rows also feed pageControlsPerBrand, so a change to the columns affects both
        // tests.
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("input");
        QTest::newRow("korvel") << Brand::korvel << 3.0 << 3.0;
        QTest::newRow("murello") << Brand::murello << 12.0 << 8.0;
        QTest::newRow("ostrane") << Brand::ostrane << 12.0 << 10.0;
        QTest::newRow("dunvale") << Brand::dunvale << 12.0 << 10.0;
    }
    void settingsRadiiPerBrand() {
        QFETCH(Brand, brand);
        QFETCH(double, card);
        QFETCH(double, input);
        const AppRadius radius = AppRadius::forBrand(brand);
        QCOMPARE(radius.card, card);
        QCOMPARE(radius.input, input);
    }

    // The settings pages' controls: buttons with the card radius in the
    // accent colours, radios in the accent, switches on the accent at 34 %,
    // fields bordered in the focus colour on focus; in both brightnesses.
    void pageControlsPerBrand_data() { settingsRadiiPerBrand_data(); }
    // Uses the brand and card columns of the shared rows and leaves the input column unread. A new
    // Theme is built for each brightness, so nothing carries over from one pass to the next.
    void pageControlsPerBrand() {
        QFETCH(Brand, brand);
        QFETCH(double, card);
        for (const bool dark : {false, true}) {
            Theme theme(brand);
            theme.setDark(dark);
            const PageControls look = theme.pageControls();
            const AppSemanticColors roles = AppColors::rolesFor(brand, dark);
            // The buttons on these pages follow the card radius and not the brand's button radius:
            // for Murello that is 12, where AppRadius gives its buttons 999.
            QCOMPARE(look.buttonRadius, card);
            QCOMPARE(look.accent, roles.accent);
            QCOMPARE(look.onAccent, roles.onAccent);
            QCOMPARE(look.radioSelected, roles.accent);
            // rgb() drops the alpha, so this compares the hue of the thumb alone. The track's
            // opacity is checked separately, with a small tolerance for the rounding of stored
            // alphas.
            QCOMPARE(look.switchThumbOn.rgb(), roles.accent.rgb());
            QVERIFY(qAbs(look.switchTrackOn.alphaF() - 0.34) < 0.01);
            QCOMPARE(look.switchTrackOff, roles.surface3);
            QCOMPARE(look.switchThumbOff, roles.textSecondary);
            QCOMPARE(look.fieldFocusBorder, roles.focus);
            QCOMPARE(look.fieldPadding, 12.0);
        }
    }
};

KORVEL_TEST_CLASS(AppColorsTest);
#include "tst_app_colors.moc"
