/*
 * Checks the pure rules behind the command bar dialogs: batch import limits and colours, the
 * language list, and the format, folder and summary texts of the advanced defaults. Most tests
 * call free rule functions with literal inputs, so each expected value documents a boundary or a
 * fallback. The language tests replace the real name catalogue with a small table and pass in
 * their own translation function, which makes the source of each name visible. The desktop folder
 * test is the one that touches the process environment, and it puts the old values back before it
 * compares.
 */
#include "core/platform/desktop_location.h"
#include "core/platform/locale_name_catalogue.h"
#include "features/command_bar/domain/advanced_defaults_rules.h"
#include "features/command_bar/domain/batch_import_rules.h"
#include "features/command_bar/domain/language_list.h"
#include "features/settings/domain/settings_state.h"
#include "key_translate.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
namespace A = AdvancedDefaultsRules;
namespace B = BatchImportRules;

namespace {

// Names for a few codes only, so the tests see which source a name came from.
class TableCatalogue final : public LocaleNameCatalogue {
public:
    std::optional<QString> displayName(const QString& locale, const QString& code) const override
    {
        // Answering for English alone means the tests must call ensure with "en"; under another
        // locale the table would supply no display names.
        if (locale != QLatin1String("en"))
            return std::nullopt;
        // "po" is present with a blank name, which differs from a missing code: the lookup returns
        // an engaged optional holding an empty string, and the list still has to drop it. "aa" has
        // a name but is not among the featured codes, so it separates the sorted list from the
        // featured one.
        static const QHash<QString, QString> names{{"pt", "Portuguese"}, {"en", "English"}, {"de", "German"},
                                                   {"fr", "French"},     {"po", ""},          {"aa", "Afar"}};
        const auto it = names.constFind(code);
        return it == names.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<QString> nativeName(const QString& code) const override
    {
        // Japanese has no entry in the table and no text of its own in ownTexts, so its name can
        // come from here alone.
        if (code == QLatin1String("ja"))
            return QStringLiteral("日本語");
        return std::nullopt;
    }
};

// Supplies the one language name that the table lacks, Vietnamese, and the generic label used for
// unknown codes. Everything else comes back as a single space, so the list has to treat whitespace
// as no name and move on to the native name.
Translate ownTexts()
{
    return [](const QString& key, const QVariantMap&) {
        if (key == QLatin1String("home.advancedDefaults.languageVietnamese"))
            return QStringLiteral("Vietnamese");
        if (key == QLatin1String("home.advancedDefaults.preferredLanguage"))
            return QStringLiteral("Preferred language");
        // A text without a translation reads as blank.
        return QStringLiteral(" ");
    };
}

} // namespace

// Qt Test runs a slot ending in _data first, then calls the slot of the same base name once per
// row. QFETCH and QTEST look columns up by name, so a renamed column must change in both slots.
class DialogRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editorHeightIsClamped()
    {
        // The height plus the drag distance is held within 176 to 360: 196 - 500 gives -304 and
        // becomes 176, 196 + 500 gives 696 and becomes 360, while 206 passes unchanged.
        QCOMPARE(B::resizedEditorHeight(196, -500), 176.0);
        QCOMPARE(B::resizedEditorHeight(196, 500), 360.0);
        QCOMPARE(B::resizedEditorHeight(196, 10), 206.0);
    }

    void concurrencyShowsAtMostNine()
    {
        QCOMPARE(B::shownConcurrency(10), 9);
        QCOMPARE(B::shownConcurrency(0), 1);
        // Positions spread 1 to 9 evenly over 0 to 1, as (n - 1) / 8: 3 gives 2/8 = 0.25 and 6
        // gives 5/8 = 0.625.
        QCOMPARE(B::sliderPosition(3), 0.25);
        QCOMPARE(B::sliderPosition(6), 0.625);
    }

    void thumbColoursHitTheMilestones()
    {
        const B::RiskPalette p{QColor(0, 200, 0), QColor(255, 160, 0), QColor(220, 0, 0)};
        QCOMPARE(p.thumb(1), p.safe);
        // Comparing rgba() checks 8-bit channels. QColor's own equality also compares the colour
        // spec and 16-bit components, which a blended colour need not share with the milestone.
        // Thumb 3 sits at position 0.25, so it must agree with the atPosition check below.
        QCOMPARE(p.thumb(3).rgba(), p.balanced().rgba());
        QCOMPARE(p.thumb(6).rgba(), p.risk.rgba());
        QCOMPARE(p.thumb(9).rgba(), p.highRisk.rgba());
        QCOMPARE(p.atPosition(0.25).rgba(), p.balanced().rgba());
        QCOMPARE(p.atPosition(1.0).rgba(), p.highRisk.rgba());
    }

    void statusTone()
    {
        // A default value is an error. One link beside a non-empty second list is a warning, and
        // with that list empty the 3 in the last field still leaves the tone at success.
        QCOMPARE(B::statusTone({}), B::StatusTone::error);
        QCOMPARE(B::statusTone({{"https://a"}, {"words"}, 0}), B::StatusTone::warning);
        QCOMPARE(B::statusTone({{"https://a"}, {}, 3}), B::StatusTone::success);
    }

    void languageListOrderAndFallbacks()
    {
        QCOMPARE(LanguageList::candidateCodes().size(), 184);
        QVERIFY(LanguageList::candidateCodes().contains(QStringLiteral("bh")));
        TableCatalogue catalogue;
        LanguageList list(catalogue, ownTexts());
        // Fills the list for one locale and has to come before the queries. The order expected
        // below follows the names, not the codes: Afar, English, French, German, Portuguese,
        // Vietnamese, then the Japanese name after the Latin ones.
        list.ensure(QStringLiteral("en"));
        // Catalogue names, the dialog's own text, then the native name; blank names are left out.
        QCOMPARE(list.sortedCodes(),
                 (QStringList{"aa", "en", "fr", "de", "pt", "vi", "ja"}));
        // Featured codes keep their own fixed order instead of sorting by name, and an unknown
        // code such as "zz" gets the generic label rather than a blank.
        QCOMPARE(list.featuredCodes(), (QStringList{"en", "vi", "pt", "ja", "de", "fr"}));
        QCOMPARE(list.label(QStringLiteral("zz")), QStringLiteral("Preferred language"));
    }

    void languageFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("codes");
        // Matching ignores case: "PO" is found at the start of "Portuguese".
        QTest::newRow("PO finds names containing it, in list order")
            << "PO" << "" << QStringList{"pt"};
        QTest::newRow("spaces act as empty: current then featured")
            << "   " << "aa" << QStringList{"aa", "en", "vi", "pt", "ja", "de", "fr"};
        // The current language moves to the front and is skipped at its usual featured place, so
        // "pt" appears once.
        QTest::newRow("current not repeated") << "" << "pt" << QStringList{"pt", "en", "vi", "ja", "de", "fr"};
        // "f" matches inside "Afar" as well as at the start of "French" and "fr", and the results
        // stay in sorted list order.
        QTest::newRow("code prefix") << "f" << "" << QStringList{"aa", "fr"};
        QTest::newRow("nothing") << "xyz" << "" << QStringList{};
    }
    void languageFilter()
    {
        QFETCH(QString, query);
        QFETCH(QString, current);
        TableCatalogue catalogue;
        LanguageList list(catalogue, ownTexts());
        list.ensure(QStringLiteral("en"));
        QTEST(list.filtered(query, current), "codes");
    }

    void localeCatalogueFromQt()
    {
        // Uses the base class itself, backed by Qt's locale data. Qt offers language names in
        // English and in the language itself, so "pt" under "de" has no answer while "de" under
        // "de" yields "Deutsch".
        const LocaleNameCatalogue qt;
        QCOMPARE(qt.displayName(QStringLiteral("en"), QStringLiteral("pt")), std::optional<QString>("Portuguese"));
        QCOMPARE(qt.displayName(QStringLiteral("de"), QStringLiteral("pt")), std::nullopt);
        QCOMPARE(qt.displayName(QStringLiteral("de"), QStringLiteral("de")), std::optional<QString>("Deutsch"));
        QCOMPARE(qt.nativeName(QStringLiteral("ja")), std::optional<QString>("日本語"));
        QCOMPARE(qt.nativeName(QStringLiteral("zz")), std::nullopt);
    }

    void codecsFollowTheFormat()
    {
        // One preset is changed step by step, so each check depends on the assignments above it.
        // At the end the container is still "ts", and audioOnly alone turns the normalized format
        // from mp4 to mp3 and ends the need for conversion.
        FormatPresetExtended c;
        c.containerFormat = QStringLiteral("mov");
        QVERIFY(A::requiresConversion(c));
        QCOMPARE(A::audioCodecsFor(c), (QStringList{"auto", "aac"}));
        c.containerFormat = QStringLiteral("mp4");
        c.videoCodec = QStringLiteral("vp9");
        // The stored codec is still vp9; only the shown value falls back to auto, because mp4 does
        // not offer it here.
        QCOMPARE(A::shownVideoCodec(c), QStringLiteral("auto"));
        QCOMPARE(A::codecSummary(c, test::keyTranslate()), QStringLiteral("home.advancedDefaults.automatic"));
        c.containerFormat = QStringLiteral("ts");
        QCOMPARE(A::normalizedFormat(c), QStringLiteral("mp4"));
        c.audioOnly = true;
        QCOMPARE(A::normalizedFormat(c), QStringLiteral("mp3"));
        QVERIFY(!A::requiresConversion(c));
    }

    void videoQualityLabels()
    {
        const auto tr = test::keyTranslate();
        // Zero stands for no limit. The translator leaves the key readable in the result, so the
        // expected text shows which key was chosen; 2160 also gains a "(4K)" suffix that 900 does
        // not.
        QCOMPARE(A::videoQualityLabel(0, tr), QStringLiteral("home.advancedDefaults.bestAvailable"));
        QCOMPARE(A::videoQualityLabel(900, tr), QStringLiteral("home.advancedDefaults.maximum 900p"));
        QCOMPARE(A::videoQualityLabel(2160, tr), QStringLiteral("home.advancedDefaults.maximum 2160p (4K)"));
    }

    void location_data()
    {
        QTest::addColumn<QString>("saveLocation");
        // Kept apart from the text because an unset location means the download folder, whereas a
        // location set to an empty string counts as "previous".
        QTest::addColumn<bool>("hasSaveLocation");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("previousLabel");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << QString() << false << "downloads" << "" << "home.advancedDefaults.folderDownloads";
        QTest::newRow("the download folder") << "/home/me/Downloads" << true << "downloads" << ""
                                             << "home.advancedDefaults.folderDownloads";
        QTest::newRow("the desktop") << "/home/me/Desktop" << true << "desktop" << ""
                                     << "home.advancedDefaults.folderDesktop";
        // The label is the last path segment, and backslashes must split it even when the test
        // runs on a system that uses forward slashes.
        QTest::newRow("custom windows folder") << "D:\\Media\\Clips" << true << "previous" << "Clips" << "Clips";
        QTest::newRow("empty text") << "" << true << "previous" << "home.advancedDefaults.previousFolder"
                                    << "Downloads";
    }
    void location()
    {
        QFETCH(QString, saveLocation);
        QFETCH(bool, hasSaveLocation);
        FormatPresetExtended c;
        if (hasSaveLocation)
            c.saveLocation = saveLocation;
        SettingsState s;
        s.downloadPath = hasSaveLocation && saveLocation.isEmpty() ? QStringLiteral("/x/Downloads")
                                                                   : QStringLiteral("/home/me/Downloads");
        const std::optional<QString> desktop = QStringLiteral("/home/me/Desktop");
        const QString choice = A::locationChoice(c, s, desktop);
        QTEST(choice, "choice");
        // The "previous" option is offered only while it is the current choice, which makes four
        // options instead of three.
        if (choice == QLatin1String("previous")) {
            QTEST(A::locationLabel(choice, c, test::keyTranslate()), "previousLabel");
            QCOMPARE(A::locationOptions(choice).size(), 4);
        } else {
            QCOMPARE(A::locationOptions(choice).size(), 3);
        }
        if (!(hasSaveLocation && saveLocation.isEmpty()))
            QTEST(A::locationSummary(c, s, desktop, test::keyTranslate()), "summary");
    }

    void noDesktopMeansNoDesktopChoice()
    {
        FormatPresetExtended c;
        c.saveLocation = QStringLiteral("/home/me");
        SettingsState s;
        // With no desktop folder known, a saved folder has nothing to match there and falls
        // through to "previous".
        QCOMPARE(A::locationChoice(c, s, std::nullopt), QStringLiteral("previous"));
    }

    // The desktop choice follows the platform's desktop folder: none when it
    // does not exist or is the home folder itself.
    void desktopComesFromThePlatformLocation_data()
    {
        QTest::addColumn<QString>("userDirs");
        // Folder to create under the temporary home; expected is relative to that home too, and an
        // empty value there means no desktop at all.
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the default folder, missing") << QString() << QString() << QString();
        QTest::newRow("the default folder") << QString() << "Desktop" << "Desktop";
        QTest::newRow("a folder the user named") << R"(XDG_DESKTOP_DIR="$HOME/Bureau")" << "Bureau" << "Bureau";
        // Desktop is created here on purpose: a configured home folder must give no desktop, not a
        // fallback to the existing default folder.
        QTest::newRow("the home folder itself") << R"(XDG_DESKTOP_DIR="$HOME/")" << "Desktop" << "";
    }
    void desktopComesFromThePlatformLocation()
    {
        QFETCH(QString, userDirs);
        QFETCH(QString, created);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const QDir dir(home.path());
        if (!userDirs.isEmpty()) {
            QVERIFY(dir.mkpath(QStringLiteral("config")));
            // The file object lives only in this block, so its destructor flushes and closes the
            // text before desktopLocation reads it.
            QFile file(dir.filePath(QStringLiteral("config/user-dirs.dirs")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8() + '\n');
        }
        if (!created.isEmpty())
            QVERIFY(dir.mkpath(created));
        // Both variables are saved before being redirected, and restored before the QCOMPARE
        // below. A failing QCOMPARE returns from the slot at once, so restoring after it would
        // leave later tests pointing at a deleted temporary home.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        const std::optional<QString> desktop = desktopLocation();
        qputenv("HOME", oldHome);
        // A null array means the variable was not set, which differs from set but empty, so it is
        // removed again instead of being written back as an empty string.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(desktop, expected.isEmpty() ? std::nullopt : std::optional(dir.filePath(expected)));
    }

    void summaries()
    {
        const auto tr = test::keyTranslate();
        // Upper-casing the code makes it plain in the expected text that the name came through
        // this callback: "de" appears as "DE".
        const A::LanguageLabel language = [](const QString& code) { return code.toUpper(); };
        FormatPresetExtended c;
        QCOMPARE(A::audioSummary(c, language, tr), QStringLiteral("home.advancedDefaults.defaultValue"));
        c.audioLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        c.preferredAudioLanguage = QStringLiteral("de");
        QCOMPARE(A::audioSummary(c, language, tr), QStringLiteral("DE home.advancedDefaults.ifAvailable"));
        c.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        c.preferredSubtitleLanguage = QStringLiteral("fr");
        // Adds the caption wording after a middle dot, while the availability suffix stays last.
        // The German audio preference set earlier must not show up in the subtitle text.
        c.preferredSubtitleIsAutoGenerated = true;
        QCOMPARE(A::subtitleSummary(c, language, tr),
                 QStringLiteral("FR \u00B7 configDialog.autoGeneratedCaptions home.advancedDefaults.ifAvailable"));
        c.playbackTarget = PlaybackPlatformTarget::ios;
        c.maxResolution = 720;
        QCOMPARE(A::outputSummary(c, tr), QStringLiteral("iOS \u00B7 home.advancedDefaults.maximum 720p"));
    }

    void gridColumns()
    {
        // The breakpoint is inclusive: 650 is wide enough for all four columns, and one less drops
        // to two.
        QCOMPARE(A::gridColumns(649, 4), 2);
        QCOMPARE(A::gridColumns(650, 4), 4);
    }
};

// The .moc include below has to follow the class, because Q_OBJECT is used in a .cpp and its
// meta-object code needs the complete definition.
KORVEL_TEST_CLASS(DialogRulesTest);
#include "tst_dialog_rules.moc"
