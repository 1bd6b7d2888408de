/*
 * Checks the command bar's rules as plain functions: input goes in, a value comes out, and no
 * header, QML or timer takes part. Most tests are tables, with a _data function listing rows and a
 * function of the same name running the rule on each. The translator in use answers with the key
 * itself plus its arguments, so an expected label is a translation key, not wording. Rows often
 * sit in pairs on both sides of a limit, such as 1039.9 and 1040, to fix which side the limit
 * belongs to.
 */
#include "features/command_bar/domain/command_bar_rules.h"
#include "features/command_bar/domain/preset_display.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "fake_intake.h"
#include "key_translate.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>

using namespace korvel;
namespace R = CommandBarRules;
namespace P = PresetOptionRules;

namespace {
// Test columns hold plain strings, so a null QString stands for "no value". An empty but non-null
// string such as "" stays a value, which is why the tables write QString() where they mean absent.
std::optional<QString> opt(const QString& s)
{
    return s.isNull() ? std::nullopt : std::optional<QString>(s);
}
} // namespace

// The intake is shared by all tests and rows, as the rules just put questions to it.
class CommandBarRulesTest : public QObject {
    Q_OBJECT
    test::FakeIntake m_intake;

private Q_SLOTS:
    void badge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("youtube") << "https://www.YouTube.com/watch?v=1" << "youtube";
        QTest::newRow("mobile youtube") << "https://m.youtube.com/watch?v=abc" << "youtube";
        QTest::newRow("short youtube") << "youtu.be/abc" << "youtube";
        QTest::newRow("tiktok") << "https://www.tiktok.com/@a/video/1" << "tiktok";
        // Several hosts lead to one key: fb.watch gives facebook, pin.it gives pinterest and
        // twitter.com gives x.
        QTest::newRow("fb watch") << "https://fb.watch/xyz" << "facebook";
        // The bare domain in running text isn't enough for x; the next row has a path after it and
        // is recognised.
        QTest::newRow("x bare domain") << "see x.com" << QString();
        QTest::newRow("x with path") << "https://x.com/user/status/1" << "x";
        QTest::newRow("twitter") << "twitter.com/a" << "x";
        QTest::newRow("pin.it") << "https://pin.it/abc" << "pinterest";
        QTest::newRow("other") << "https://vimeo.com/1" << QString();
    }
    void badge()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(R::detectBadgePlatform(text), opt(key));
    }

    // The first six columns are the inputs, the last four the expected button. Enums travel as
    // int, a type QTest columns take without registration.
    void cta_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("busyLabel");
        QTest::addColumn<int>("brand");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("valueKey");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("browser");
        const int korvel = int(Brand::korvel);
        const int dunvale = int(Brand::dunvale);
        // With nothing in field or clipboard the brand decides: korvel opens the browser, dunvale
        // in the next row shows its download button. The value key is the same for both.
        QTest::newRow("empty everything opens the browser")
            << "" << QString() << QString() << false << QString() << korvel << "home.openBrowser" << "idle-empty"
            << int(R::CtaIcon::globe) << true;
        QTest::newRow("dunvale empty starts a download")
            << "" << QString() << QString() << false << QString() << dunvale << "home.startDownload" << "idle-empty"
            << int(R::CtaIcon::download) << false;
        // Both texts carry spaces: the field counts as blank after trimming and the clipboard link
        // is recognised in spite of its padding.
        QTest::newRow("clipboard video: paste and download")
            << "  " << " https://youtu.be/abc " << QString() << false << QString() << korvel
            << "home.cta.pasteAndDownload" << "idle-paste-and-download" << int(R::CtaIcon::pasteAndGo) << false;
        // Clipboard text that isn't a link gets the ordinary search key and icon, not the paste
        // variant of the row above.
        QTest::newRow("clipboard search text searches")
            << "" << "cat videos" << QString() << false << QString() << korvel << "home.cta.search"
            << "idle-searchKeyword" << int(R::CtaIcon::search) << false;
        // Label and value key are chosen separately. A YouTube channel and one elsewhere share
        // "idle-channel", but just the first says that it will be viewed.
        QTest::newRow("youtube channel")
            << "https://www.youtube.com/@someone" << QString() << QString() << false << QString() << korvel
            << "home.cta.viewChannel" << "idle-channel" << int(R::CtaIcon::download) << false;
        QTest::newRow("other channel downloads")
            << "https://vimeo.com/channel/x" << QString() << QString() << false << QString() << korvel
            << "home.startDownload" << "idle-channel" << int(R::CtaIcon::download) << false;
        QTest::newRow("youtube playlist")
            << "https://www.youtube.com/playlist?list=PL1" << QString() << QString() << false << QString() << korvel
            << "home.cta.viewPlaylist" << "idle-playlist" << int(R::CtaIcon::download) << false;
        // The number of links found is passed to the translator, which prints it as {count=2}.
        QTest::newRow("two urls count")
            << "https://a.example/1 https://b.example/2" << QString() << QString() << false << QString() << korvel
            << "homeBatchDownload.downloadCount{count=2}" << "idle-multipleUrls" << int(R::CtaIcon::download)
            << false;
        // Browser mode needs the fallback address to equal the field's. In the next row the field
        // has moved on to /6 while the fallback still names /5, so the button downloads again.
        QTest::newRow("browser fallback for the same url")
            << "https://vimeo.com/5" << QString() << "https://vimeo.com/5" << false << QString() << korvel
            << "home.cta.openInBrowser" << "idle-singleVideo" << int(R::CtaIcon::globe) << true;
        QTest::newRow("browser fallback for another url ends")
            << "https://vimeo.com/6" << QString() << "https://vimeo.com/5" << false << QString() << korvel
            << "home.startDownload" << "idle-singleVideo" << int(R::CtaIcon::download) << false;
        // Without a label the default text steps in, and the value key is "extract-" followed by
        // whatever label is shown. The link in the field plays no part while busy.
        QTest::newRow("busy without label")
            << "https://vimeo.com/6" << QString() << QString() << true << QString() << korvel
            << "home.extractionFetching" << "extract-home.extractionFetching" << int(R::CtaIcon::spinner) << false;
        QTest::newRow("busy with label")
            << "https://vimeo.com/6" << QString() << QString() << true << "Resolving" << korvel << "Resolving"
            << "extract-Resolving" << int(R::CtaIcon::spinner) << false;
    }
    void cta()
    {
        QFETCH(QString, field);
        QFETCH(QString, clipboard);
        QFETCH(QString, fallback);
        QFETCH(bool, busy);
        QFETCH(QString, busyLabel);
        QFETCH(int, brand);
        // Filled by position, so the order here must follow the members of CtaInputs. opt turns
        // the null columns into absent values.
        const R::CtaInputs in{field, opt(clipboard), opt(fallback), busy, opt(busyLabel)};
        const auto state =
            R::downloadCta(in, HeaderBrandLayout::forBrand(Brand(brand)), m_intake, test::keyTranslate());
        QTEST(state.label, "label");
        QTEST(state.valueKey, "valueKey");
        QTEST(int(state.icon), "icon");
        QTEST(state.browserMode, "browser");
        // Has no column because it depends on busy alone: the button stays enabled even with
        // nothing to act on.
        QCOMPARE(state.enabled, !busy);
    }

    // Inputs taken for the same call to action give the same one; the others
    // here give another.
    void sameCtaInputs_data()
    {
        // Two sets of inputs that share field and busy state and differ in clipboard or label.
        // "same" tells whether that difference can reach the button.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("otherClipboard");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("busyLabel");
        QTest::addColumn<QString>("otherBusyLabel");
        QTest::addColumn<bool>("same");
        const QString video = QStringLiteral("https://youtu.be/abc");
        const QString search = QStringLiteral("cat videos");
        const QString link = QStringLiteral("https://vimeo.com/1");
        // A filled field hides the clipboard, so video against search text makes no difference.
        // With the blank field in the next row it does.
        QTest::newRow("clipboard beside a filled field")
            << link << video << search << false << QString() << QString() << true;
        QTest::newRow("clipboard beside a blank field")
            << "  " << video << search << false << QString() << QString() << false;
        QTest::newRow("clipboard gone beside a blank field")
            << "" << video << QString() << false << QString() << QString() << false;
        // Labels are read while busy alone, so losing "Resolving" while idle changes nothing; the
        // last row shows the opposite.
        QTest::newRow("busy label while idle") << link << QString() << QString() << false << "Resolving" << QString()
                                               << true;
        QTest::newRow("busy label while busy") << link << QString() << QString() << true << "Resolving" << QString()
                                               << false;
    }
    void sameCtaInputs()
    {
        QFETCH(QString, field);
        QFETCH(QString, clipboard);
        QFETCH(QString, otherClipboard);
        QFETCH(bool, busy);
        QFETCH(QString, busyLabel);
        QFETCH(QString, otherBusyLabel);
        QFETCH(bool, same);
        const R::CtaInputs one{field, opt(clipboard), std::nullopt, busy, opt(busyLabel)};
        const R::CtaInputs other{field, opt(otherClipboard), std::nullopt, busy, opt(otherBusyLabel)};
        QCOMPARE(one.sameCta(other), same);
        // Asked in both directions, since the answer must not depend on which inputs come first.
        QCOMPARE(other.sameCta(one), same);
        const HeaderBrandLayout brand = HeaderBrandLayout::forBrand(Brand::korvel);
        const auto first = R::downloadCta(one, brand, m_intake, test::keyTranslate());
        const auto second = R::downloadCta(other, brand, m_intake, test::keyTranslate());
        // Gathers every part of the state the test compares into one list, so two buttons are
        // equal only if label, key, icon, mode and enabled all agree.
        const auto answer = [](const R::CtaState& s) {
            return QStringList{s.label, s.valueKey, QString::number(int(s.icon)), QString::number(s.browserMode),
                               QString::number(s.enabled)};
        };
        // Ties the shortcut to the real result. If sameCta said true for inputs with different
        // results, a caller relying on it would keep an outdated button; a false for equal results
        // would cost needless work.
        QCOMPARE(answer(first) == answer(second), same);
    }

    void effectiveInputFallsBackToTheClipboard()
    {
        // The field wins if anything is left after trimming, otherwise the trimmed clipboard is
        // used, and with neither the result is empty.
        QCOMPARE(R::effectiveActionInput(QStringLiteral("   "), QStringLiteral(" clip ")), QStringLiteral("clip"));
        QCOMPARE(R::effectiveActionInput(QStringLiteral(" a "), QStringLiteral("clip")), QStringLiteral("a"));
        QCOMPARE(R::effectiveActionInput(QString(), std::nullopt), QString());
    }

    void layout_data()
    {
        // "ctaText" is the measured width of the main button's label, "ctaWidth" the width the
        // button ends up with.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("ctaText");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<double>("ctaWidth");
        QTest::addColumn<double>("barWidth");
        const double inf = std::numeric_limits<double>::infinity();
        // Labels 30 wide give L = M = 66; a 100-wide label gives G = 220 below 1040.
        QTest::newRow("1039.9 narrow minimum") << 1039.9 << 100.0 << false << 220.0 << 1039.9;
        // The limit itself belongs to the wide side: the same label gets at least 280 here and 220
        // a tenth of a pixel below.
        QTest::newRow("1040 wide minimum") << 1040.0 << 100.0 << false << 280.0 << 1040.0;
        // Even a 10 px label doesn't keep the bar in one row below 760.
        QTest::newRow("759 always stacked") << 759.0 << 10.0 << true << 220.0 << 759.0;
        QTest::newRow("800 with G 220 fits") << 800.0 << 100.0 << false << 220.0 << 800.0;
        // At 760 the measured widths decide. A 320 px label needs a button of 400, far over the
        // 220 minimum, and the row no longer fits; at 800 with the minimum it does.
        QTest::newRow("760 with G 400 stacks") << 760.0 << 320.0 << true << 400.0 << 760.0;
        // An item without a width limit reports infinity. It is replaced by 1200 before any sum,
        // and barWidth gives back that number.
        QTest::newRow("unbounded counts as 1200") << inf << 100.0 << false << 280.0 << 1200.0;
    }
    void layout()
    {
        QFETCH(double, width);
        QFETCH(double, ctaText);
        const auto l = R::layoutCommandBar(width, HeaderBrandLayout::forBrand(Brand::korvel), false, ctaText, 30, 30);
        QTEST(l.stacked, "stacked");
        QTEST(l.ctaWidth, "ctaWidth");
        QTEST(l.barWidth, "barWidth");
        QCOMPARE(l.clipboardWidth, 66.0);
        QCOMPARE(l.batchWidth, 66.0);
    }

    void badgeText()
    {
        // Zero gives no text at all, so the badge can disappear. 99 is the last exact number, and
        // from 100 on the text stays "99+".
        QCOMPARE(R::badgeText(0), QString());
        QCOMPARE(R::badgeText(99), QStringLiteral("99"));
        QCOMPARE(R::badgeText(100), QStringLiteral("99+"));
        QCOMPARE(R::badgeText(5000), QStringLiteral("99+"));
    }

    void largeTextStartsAtOneAndAHalf()
    {
        // The limit is part of the large range.
        QVERIFY(R::isLargeText(1.5));
        QVERIFY(!R::isLargeText(1.49));
    }

    void inlineWidths_data()
    {
        // Widths are checked on both sides of 480, where compact turns into wide. The quality
        // control has a fixed 88 or 120 here, so the location control is the one that follows the
        // row.
        QTest::addColumn<bool>("large");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("location");
        QTest::addColumn<double>("quality");
        QTest::newRow("479.9 compact") << false << 479.9 << int(P::InlineMode::compact) << 132.0 << 88.0;
        QTest::newRow("480 wide") << false << 480.0 << int(P::InlineMode::wide) << 104.0 << 120.0;
        // 20 px more than the row above, and all 20 go to location: 104 becomes 124.
        QTest::newRow("wide 500") << false << 500.0 << int(P::InlineMode::wide) << 124.0 << 120.0;
        // From 300 to 479.9 location grows from 56 to 132, which is 76 of 179.9 px, so a compact
        // row doesn't hand all of its extra width to location.
        QTest::newRow("compact 300") << false << 300.0 << int(P::InlineMode::compact) << 56.0 << 88.0;
        // The largest measured label is 200, but a control may not be wider than the row, so
        // location stops at 150.
        QTest::newRow("large text clamps to the width") << true << 150.0 << int(P::InlineMode::largeText) << 150.0
                                                        << 104.0;
    }
    void inlineWidths()
    {
        QFETCH(bool, large);
        QFETCH(double, width);
        const auto mode = P::inlineMode(large, width);
        QTEST(int(mode), "mode");
        // The mode comes from the line above rather than from the table, so the two rules are
        // tested together, as a caller would chain them.
        const auto w = P::inlineWidths(mode, width, {20, 20, 30, 200});
        QTEST(w.location, "location");
        QTEST(w.quality, "quality");
        QCOMPARE(w.advanced, 40.0);
    }

    // The four controls share W - 72 in 38 : 40 : 40 : 48, so with the
    // advanced control and five 8 px gaps the row fills W exactly.
    void flexWidths_data()
    {
        // The fixed parts are the 40 px advanced control and four gaps of 8, which make 72. For
        // 480 that leaves 408, split into 38 + 40 + 40 + 48 = 166 shares: media about 93.4, format
        // and quality about 98.3 each, location about 118.0.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("media");
        QTest::addColumn<double>("location");
        QTest::newRow("480, the narrowest wide row") << 480.0 << 408.0 * 38 / 166 << 408.0 * 48 / 166;
        QTest::newRow("1000") << 1000.0 << 928.0 * 38 / 166 << 928.0 * 48 / 166;
        // 50 - 72 is below zero, and the shares must then be 0 rather than negative.
        QTest::newRow("narrower than its fixed parts") << 50.0 << 0.0 << 0.0;
    }
    void flexWidths()
    {
        QFETCH(double, width);
        QFETCH(double, media);
        QFETCH(double, location);
        const auto w = P::flexInlineWidths(width);
        QCOMPARE(w.media, media);
        QCOMPARE(w.location, location);
        QCOMPARE(w.format, w.quality);
        QCOMPARE(w.advanced, 40.0);
        // Under 72 the fixed parts alone are wider than the row, so the sum can match the width
        // only from there on.
        if (width >= 72)
            QCOMPARE(w.media + w.format + w.quality + w.location + w.advanced + 4 * 8, width);
        // Of the three combinations tried, a gap of 8 needs both the wide mode and the flag;
        // dropping either gives 6.
        QCOMPARE(P::inlineGap(P::InlineMode::wide, true), 8.0);
        QCOMPARE(P::inlineGap(P::InlineMode::compact, true), 6.0);
        QCOMPARE(P::inlineGap(P::InlineMode::wide, false), 6.0);
    }

    // Caption, 8 px, value and reserve must fit in every control.
    void supportingLabelsFit_data()
    {
        // One row of four controls is judged as a whole: captions are shown for all of them or for
        // none.
        QTest::addColumn<double>("locationRoom");
        QTest::addColumn<double>("mediaCaption");
        QTest::addColumn<bool>("fits");
        // The other entries have room to spare; location: 30 + 8 + 60 + 38 = 136.
        QTest::newRow("everything fits") << 200.0 << 30.0 << true;
        // Exactly full still fits. The next row is 0.1 px short and loses every caption.
        QTest::newRow("location exactly full") << 136.0 << 30.0 << true;
        QTest::newRow("location a fraction short hides all") << 135.9 << 30.0 << false;
        // Media: 62 + 8 + 40 + 40 = 150 against its 149.
        QTest::newRow("one long caption hides all") << 200.0 << 62.0 << false;
    }
    void supportingLabelsFit()
    {
        QFETCH(double, locationRoom);
        QFETCH(double, mediaCaption);
        // An entry holds room, reserve, caption width and value width, in that order. The reserves
        // come from the rules themselves, so a changed reserve moves the limits in the table
        // above.
        const std::array<P::SupportingLabelEntry, 4> entries{{{149, P::kSupportingLabelReserve[0], mediaCaption, 40},
                                                              {149, P::kSupportingLabelReserve[1], 40, 40},
                                                              {149, P::kSupportingLabelReserve[2], 40, 40},
                                                              {locationRoom, P::kSupportingLabelReserve[3], 30, 60}}};
        QTEST(P::supportingLabelsFit(entries), "fits");
    }

    // The automation row's brand data: Korvel, Murello and Ostrane share one
    // column, Dunvale has its own.
    void automationBrandData_data()
    {
        QTest::addColumn<int>("brand");
        QTest::addColumn<QString>("switchLabel");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("guidance");
        QTest::addColumn<bool>("dunvaleColumn");
        // The row name is a temporary string, which is fine because newRow copies it.
        for (const Brand b : {Brand::korvel, Brand::murello, Brand::ostrane})
            QTest::newRow(qPrintable(brandName(b)))
                << int(b) << "home.automaticDownload" << "home.automaticDownload" << QString() << false;
        QTest::newRow("dunvale") << int(Brand::dunvale) << "home.autoStart" << "home.automaticDownloadOnDescription"
                                 << "home.automaticDownloadOffDescription" << true;
    }
    void automationBrandData()
    {
        QFETCH(int, brand);
        // Tells which of the two sets of values the brand must have. All checks without a column
        // hang on it, so a new brand needs just one more row if it follows either set.
        QFETCH(bool, dunvaleColumn);
        const HeaderBrandLayout l = HeaderBrandLayout::forBrand(Brand(brand));
        // An empty guidance key means that the brand has no such text; among these rows only
        // dunvale has one.
        QTEST(l.switchLabelKey, "switchLabel");
        QTEST(l.switchTooltipKey, "tooltip");
        QTEST(l.manualGuidanceKey, "guidance");
        QCOMPARE(l.sectionTopRule, !dunvaleColumn);
        QCOMPARE(l.separatorRule, !dunvaleColumn);
        // The gaps go with the rule: brands that draw the separator get 12 and 4 around it,
        // dunvale gets 16 and 0.
        QCOMPARE(l.separatorLeadingGap, dunvaleColumn ? 16.0 : 12.0);
        QCOMPARE(l.separatorTrailingGap, dunvaleColumn ? 0.0 : 4.0);
        QCOMPARE(l.supportingLabels, dunvaleColumn);
        QCOMPARE(l.flexOptionsRow, dunvaleColumn);
        QCOMPARE(l.libraryLocation, dunvaleColumn);
        QCOMPARE(l.advancedIcon, dunvaleColumn ? QStringLiteral("tune") : QStringLiteral("settings"));
        QCOMPARE(l.advancedIconSize, dunvaleColumn ? 22 : 18);
    }

    void videoQualityValues()
    {
        // 0 stands for best quality and leads the list, with the heights falling after it. 1080 is
        // a standard height and appears once.
        QCOMPARE(P::videoQualityValues(1080), (QList<int>{0, 4320, 2160, 1440, 1080, 720, 480, 360, 240, 144}));
        // The preset's own height must be selectable even if it isn't standard, so 900 is put in
        // its place between 1080 and 720.
        QCOMPARE(P::videoQualityValues(900), (QList<int>{0, 4320, 2160, 1440, 1080, 900, 720, 480, 360, 240, 144}));
        QCOMPARE(P::videoQualityLabel(0, test::keyTranslate()), QStringLiteral("home.preset.bestQualityShort"));
        QCOMPARE(P::videoQualityLabel(1080, test::keyTranslate()), QStringLiteral("1080p"));
    }

    void formatValues()
    {
        FormatPresetExtended c;
        // "ts" is not among the offered containers. It is put in front so that the current choice
        // can be shown, which makes 13 entries out of 12.
        c.containerFormat = QStringLiteral("ts");
        const QStringList values = P::formatValues(c);
        QCOMPARE(values.first(), QStringLiteral("ts"));
        QCOMPARE(values.size(), 13);
        QCOMPARE(P::formatLabel(QStringLiteral("ts"), test::keyTranslate()), QStringLiteral("TS"));
        QCOMPARE(P::formatLabel(QStringLiteral("auto"), test::keyTranslate()), QStringLiteral("home.preset.formatAuto"));

        // A playback target takes precedence over the container as the chosen format. The choice
        // is then one of the listed platforms, so "ts" is no longer added and the list is back at
        // 12.
        c.playbackTarget = PlaybackPlatformTarget::windows;
        QCOMPARE(P::formatChoice(c), QStringLiteral("platform:windows"));
        QCOMPARE(P::formatLabel(P::formatChoice(c), test::keyTranslate()), QStringLiteral("Windows"));
        QCOMPARE(P::formatValues(c).size(), 12);

        c.audioOnly = true;
        // Without this the target would still be the choice. mp3 is one of the five audio formats,
        // so nothing extra is put in front of them and the four platforms.
        c.playbackTarget.reset();
        c.containerFormat = QStringLiteral("mp3");
        QCOMPARE(P::formatValues(c), (QStringList{"mp3", "m4a", "opus", "wav", "flac", "platform:windows",
                                                  "platform:macos", "platform:ios", "platform:android"}));
    }

    void audioQualityLabels()
    {
        const auto tr = test::keyTranslate();
        QCOMPARE(P::audioQualityLabel({AudioQualityIntent::bestAvailable, std::nullopt}, tr),
                 QStringLiteral("home.preset.qualityBestAvailable"));
        // The bitrate is part of the label for an explicit choice alone. The bounded automatic
        // below carries 128 and still reads just "automatic".
        QCOMPARE(P::audioQualityLabel({AudioQualityIntent::explicitBitrate, 192}, tr), QStringLiteral("192 kbps"));
        QCOMPARE(P::audioQualityLabel({AudioQualityIntent::boundedAutomatic, 128}, tr),
                 QStringLiteral("home.advancedDefaults.automatic"));
        // 112 is an unusual bitrate, so the round trip shows that the key carries the number
        // itself and not a place in a fixed list.
        const AudioQualityChoice odd{AudioQualityIntent::explicitBitrate, 112};
        QCOMPARE(P::audioChoiceFromKey(P::audioChoiceKey(odd)), std::optional(odd));
    }

    void chipLabel_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("intent");
        QTest::addColumn<QString>("defaultsContainer");
        QTest::addColumn<int>("defaultsResolution");
        QTest::addColumn<QString>("label");
        // -1 marks "no playback target", as the column is a plain int; the test leaves the
        // optional empty for negative values.
        const int none = -1;
        const int explicitBitrate = int(AudioQualityIntent::explicitBitrate);
        const int best = int(AudioQualityIntent::bestAvailable);
        // With "auto" both parts come from the defaults: mp4 and 1080.
        QTest::newRow("auto video takes the defaults")
            << false << "auto" << 0 << none << 0 << "mp4" << 1080 << "MP4 \u00B7 1080p";
        // A container chosen by the user stops the defaults from filling in. Resolution 0 then
        // reads as best, not as the default 1080.
        QTest::newRow("mkv without resolution is best")
            << false << "mkv" << 0 << none << 0 << "mp4" << 1080 << "MKV \u00B7 BEST";
        // The platform's name takes the container's place, while the preset's own 720 stays.
        QTest::newRow("ios target")
            << false << "mp4" << 720 << int(PlaybackPlatformTarget::ios) << 0 << "mp4" << 1080 << "iOS \u00B7 720p";
        QTest::newRow("audio explicit")
            << true << "m4a" << 0 << none << explicitBitrate << "mp4" << 1080 << "M4A \u00B7 192kbps";
        // The test sets a bitrate of 192 for every row; with the best intent it must not show.
        QTest::newRow("audio best") << true << "mp3" << 0 << none << best << "mp4" << 1080 << "MP3 \u00B7 BEST";
        // Neither preset nor defaults name anything, and the chip shows the fixed word "AUTO"
        // alone, not the "AUTOLABEL" passed in by the test.
        QTest::newRow("bare AUTO") << false << "" << 0 << none << 0 << "" << 0 << "AUTO";
    }
    void chipLabel()
    {
        QFETCH(bool, audio);
        QFETCH(QString, container);
        QFETCH(int, resolution);
        QFETCH(int, target);
        QFETCH(int, intent);
        QFETCH(QString, defaultsContainer);
        QFETCH(int, defaultsResolution);
        FormatPresetExtended c;
        c.audioOnly = audio;
        c.containerFormat = container;
        c.maxResolution = resolution;
        if (target >= 0)
            c.playbackTarget = PlaybackPlatformTarget(target);
        c.audioQualityIntent = AudioQualityIntent(intent);
        c.audioBitrate = 192;
        // The two words passed in are made up and unlike each other, so a result shows which of
        // them was used.
        QTEST(PresetDisplay::chipLabel(c, QStringLiteral("AUTOLABEL"), QStringLiteral("BEST"),
                                       {defaultsContainer, defaultsResolution}),
              "label");
    }

    void popoverFormatAndQuality()
    {
        FormatPresetExtended c;
        c.containerFormat = QString();
        // An empty container gives the word passed for automatic, even though the defaults name
        // mp4.
        QCOMPARE(PresetDisplay::popoverFormat(c, {QStringLiteral("mp4"), 0}, QStringLiteral("Auto")),
                 QStringLiteral("Auto"));
        c.containerFormat = QStringLiteral("webm");
        QCOMPARE(PresetDisplay::popoverFormat(c, {QStringLiteral("mp4"), 0}, QStringLiteral("Auto")),
                 QStringLiteral("WEBM"));
        // No resolution has been set so far, and the second word is the one returned, so it is the
        // one for best quality.
        QCOMPARE(PresetDisplay::popoverQuality(c, QStringLiteral("A"), QStringLiteral("B"), {}), QStringLiteral("B"));
        c.maxResolution = 1440;
        QCOMPARE(PresetDisplay::popoverQuality(c, QStringLiteral("A"), QStringLiteral("B"), {}),
                 QStringLiteral("1440p"));
    }

    void saveLocation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        // The last folder name is shown, with either kind of slash as separator and any number of
        // them at the end ignored.
        QTest::newRow("windows folder") << "C:\\Users\\me\\Videos\\" << "Videos";
        // The root has no folder name, so the drive is what remains. A lone slash in the next row
        // stays as it is, since cutting it would leave nothing to show.
        QTest::newRow("drive root") << "D:\\" << "D:";
        QTest::newRow("lone slash") << "/" << "/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("posix") << "/home/me/Downloads//" << "Downloads";
    }
    void saveLocation()
    {
        QFETCH(QString, path);
        QTEST(PresetDisplay::popoverSaveLocation(path), "shown");
    }

    void qualityPickerFrame_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("hInset");
        QTest::addColumn<double>("vInset");
        QTest::addColumn<double>("maxHeight");
        // The height is what both insets leave: 500 - 2 * 24 = 452.
        QTest::newRow("600x500") << 600.0 << 500.0 << 16.0 << 24.0 << 452.0;
        // 1500 - 2 * 64 would be 1372, so the upper limit of 620 applies.
        QTest::newRow("1280x1500") << 1280.0 << 1500.0 << 72.0 << 64.0 << 620.0;
        // 250 - 2 * 24 = 202 is raised to the least height of 240. Width and height choose their
        // insets separately: 72 at the sides, as on the wide window, but 24 above and below.
        QTest::newRow("800x250") << 800.0 << 250.0 << 72.0 << 24.0 << 240.0;
    }
    void qualityPickerFrame()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        const auto f = P::qualityPickerFrame(w, h);
        QTEST(f.horizontalInset, "hInset");
        QTEST(f.verticalInset, "vInset");
        QTEST(f.maxHeight, "maxHeight");
    }

    void pickerOptions()
    {
        const auto tr = test::keyTranslate();
        FormatPresetExtended video;
        const auto formats = P::formatPickerOptions(video, tr);
        // The same number as formatValues gives for a preset without an unlisted container, with
        // the platforms again at the end.
        QCOMPARE(formats.size(), 12);
        QCOMPARE(formats.at(4).value.toString(), QStringLiteral("avi"));
        // The warning belongs to the option itself, so the picker can mark avi without knowing the
        // format.
        QVERIFY(formats.at(4).warning);
        QCOMPARE(formats.last().value.toString(), QStringLiteral("platform:android"));

        const auto qualities = P::qualityPickerOptions(video, tr);
        // Badges are found from an option's value and its badge text together. The places 0, 1, 4
        // and 5 are fixed here, so a new option near the top of the list shifts these checks.
        QCOMPARE(P::qualityBadge(qualities.at(0).value, qualities.at(0).badge), P::QualityBadge::help);
        QCOMPARE(P::qualityBadge(qualities.at(1).value, qualities.at(1).badge), P::QualityBadge::recommended);
        QCOMPARE(P::qualityBadge(qualities.at(4).value, qualities.at(4).badge), P::QualityBadge::resolutionTag);
        QCOMPARE(P::qualityBadge(qualities.at(5).value, qualities.at(5).badge), P::QualityBadge::none);
        QCOMPARE(P::qualityPickerSelection(video, true).toInt(), -1);

        FormatPresetExtended audio;
        audio.audioOnly = true;
        audio.audioQualityIntent = AudioQualityIntent::explicitBitrate;
        // Again a bitrate outside the usual steps, so that the picker has to add an entry for it.
        audio.audioBitrate = 112;
        const auto audioOptions = P::qualityPickerOptions(audio, tr);
        QStringList labels;
        for (const auto& o : audioOptions)
            labels << o.label;
        // The added entry must stand directly below 128, in falling order, and not at the end of
        // the list.
        QVERIFY(labels.indexOf(QStringLiteral("112 kbps")) == labels.indexOf(QStringLiteral("128 kbps")) + 1);
        QCOMPARE(P::qualityBadge(audioOptions.first().value, QString()), P::QualityBadge::none);
    }
};

KORVEL_TEST_CLASS(CommandBarRulesTest);
#include "tst_command_bar_rules.moc"
