/*
 * Pins what differs between the brands (identifiers, offered features, links and reachable tabs)
 * together with the version texts and the reading of the installed version. Most tests are tables:
 * a _data function fills the rows and its namesake runs once per row, with the brand carried as an
 * int and cast back. The brand tests resolve their configuration explicitly, apart from one check
 * of the current brand. AppConstants is different, since it keeps its values for the whole process
 * and has to be reset before it is tested.
 */
#include "core/config/app_constants.h"
#include "core/config/app_assets.h"
#include "core/config/brand_config.h"
#include "core/config/build_info.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace korvel;

class BrandConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void brandFromConstant_data()
    {
        QTest::addColumn<QString>("constant");
        QTest::addColumn<int>("brand");
        // Letter case is ignored. An unknown or empty name is no error but yields dunvale, so a
        // misspelt constant still gives a working brand.
        QTest::newRow("korvel") << "korvel" << int(Brand::korvel);
        QTest::newRow("capitals") << "KORVEL" << int(Brand::korvel);
        QTest::newRow("murello") << "Murello" << int(Brand::murello);
        QTest::newRow("unknown") << "acme" << int(Brand::dunvale);
        QTest::newRow("empty") << "" << int(Brand::dunvale);
    }
    void brandFromConstant()
    {
        QFETCH(QString, constant);
        QFETCH(int, brand);
        QCOMPARE(int(brandFromString(constant)), brand);
    }

    void brandData()
    {
        const auto& korvel = BrandConfig::resolve(Brand::korvel);
        QCOMPARE(korvel.applicationId(), QStringLiteral("com.korvel.app"));
        QCOMPARE(toString(korvel.brand()), QStringLiteral("Brand.korvel"));
        QCOMPARE(korvel.dataRoot()->product, QStringLiteral("Korvel Desktop"));
        QCOMPARE(AppAssets(korvel).logoMark(), QStringLiteral("assets/brands/korvel/logo_mark.png"));
        const auto& dunvale = BrandConfig::resolve(Brand::dunvale);
        // Dunvale has its own Brand value and still counts as part of the Ostrane family, so a
        // family check is true for more than Brand::ostrane.
        QVERIFY(dunvale.isOstraneFamily());
        // Not every brand has a data root. Code has to test the result before reading it, while
        // korvel above can be read directly.
        QVERIFY(!dunvale.dataRoot());
        QVERIFY(dunvale.offersFollowingDestination());
        QVERIFY(dunvale.usesMixedBatchImport());
        // Ostrane is in this list on purpose: mixed batch import belongs to dunvale alone and is
        // not shared by the family.
        for (const Brand other : {Brand::korvel, Brand::murello, Brand::ostrane})
            QVERIFY(!BrandConfig::resolve(other).usesMixedBatchImport());
        QCOMPARE(AppAssets(dunvale).logoMark(), QStringLiteral("assets/brands/dunvale/logo.png"));
        QCOMPARE(BrandConfig::resolve(Brand::murello).appUserModelId(), QStringLiteral("com.varnholm.murello.desktop"));
        // Holds only when the tests run with korvel as the current brand.
        QVERIFY(BrandConfig::current().brand() == Brand::korvel);
    }

    // What each product offers, one row per brand: the checks elsewhere ask
    // these, never the brand itself.
    void capabilities_data()
    {
        // Columns are filled by position, so a new one needs a value at the same place in every
        // row.
        QTest::addColumn<int>("brand");
        QTest::addColumn<bool>("explore");
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("productFolder");
        QTest::addColumn<bool>("geoBypass");
        QTest::addColumn<bool>("playlistFilter");
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("bannerLogo");
        QTest::addColumn<QString>("looks");
        // The look's flags, in order: rail logo, spacious rail, icon filter
        // toggle, drawer led by the media type, slim search, larger dark search
        // glyph, snug home margins, header links to the source execution,
        // medium card titles, regular image group titles.
        QTest::newRow("korvel") << int(Brand::korvel) << false << false << false << true << true << false << true
                                << "1000000100";
        // Read by position, "1010100101" turns on the rail logo, icon filter toggle, slim search,
        // header links to the source execution and regular image group titles.
        QTest::newRow("murello") << int(Brand::murello) << false << false << true << true << true << false << false
                                 << "1010100101";
        QTest::newRow("ostrane") << int(Brand::ostrane) << true << false << true << true << true << false << false
                                 << "0000000000";
        // Compared with ostrane, its own family, dunvale differs in explore, library, geo bypass,
        // playlist filter and history. It agrees only on the product folder and the banner logo,
        // so none of this may be derived from the family.
        QTest::newRow("dunvale") << int(Brand::dunvale) << false << true << true << false << false << true << false
                                 << "0111011110";
    }
    void capabilities()
    {
        QFETCH(int, brand);
        const BrandConfig& config = BrandConfig::resolve(Brand(brand));
        QTEST(config.offersExplore(), "explore");
        QTEST(config.offersLibraryDestinations(), "library");
        QTEST(config.picksInsideProductFolder(), "productFolder");
        QTEST(config.offersGeoBypass(), "geoBypass");
        QTEST(config.filtersPlaylistsAmongDownloads(), "playlistFilter");
        QTEST(config.listsDownloadsAsHistory(), "history");
        QTEST(config.showsLogoOnUpdateBanner(), "bannerLogo");
        // The order here has to match the digits in the rows. A new look goes at the same position
        // in this list, in each row's string and in the list of flags above the rows.
        const QList<bool> looks{config.showsLogoOnRail(),           config.usesSpaciousRail(),
                                config.drawsFilterToggleAsIcon(),   config.filterDrawerLeadsWithMediaType(),
                                config.usesSlimDownloadSearch(),    config.enlargesSearchGlyphInDark(),
                                config.usesSnugHomeMargins(),       config.handsHeaderLinksToSourceExecution(),
                                config.usesMediumCardTitles(),      config.usesRegularImageGroupTitles()};
        // Joining the flags into one string makes a failure show the whole look at once, and the
        // position of the wrong digit tells which flag is off.
        QString shown;
        for (const bool on : looks)
            shown += on ? u'1' : u'0';
        QTEST(shown, "looks");
    }

    // The About page's four links, as every brand builds them.
    void aboutLinks_data()
    {
        QTest::addColumn<int>("brand");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<QString>("copyright");
        QTest::addColumn<QString>("contact");
        QTest::newRow("korvel") << int(Brand::korvel) << "https://korvel.app/terms" << "https://korvel.app/privacy"
                                << "" << "mailto:support@korvel.app";
        QTest::newRow("murello") << int(Brand::murello) << "https://murello.app/termService/"
                                 << "https://murello.app/privacyPolicy/" << "" << "https://murello.app/contactUs/";
        QTest::newRow("ostrane") << int(Brand::ostrane) << "https://ostrane.com/terms-of-use"
                                 << "https://ostrane.com/privacy-policy" << "" << "mailto:support@ostrane.com";
        QTest::newRow("dunvale") << int(Brand::dunvale) << "https://dunvale.com/legal/terms-of-use/"
                                 << "https://dunvale.com/legal/privacy-policy/"
                                 << "https://dunvale.com/legal/copyright-policy/" << "https://dunvale.com/contact/";
    }
    void aboutLinks()
    {
        QFETCH(int, brand);
        const BrandConfig& config = BrandConfig::resolve(Brand(brand));
        QTEST(config.termsOfServiceUri().toString(), "terms");
        QTEST(config.privacyPolicyUri().toString(), "privacy");
        QTEST(config.copyrightPolicyUri().value_or(QUrl()).toString(), "copyright");
        QTEST(config.contactUri().toString(), "contact");
    }
    // The Ostrane family drops one trailing "/" of its website; a mail link
    // carries no subject.
    void aboutLinksOfAWebsiteWithSlash()
    {
        // Only the website is replaced, to give it the trailing slash that the real brand may not
        // have. Everything else is inherited from OstraneBrand.
        class SlashOstrane final : public OstraneBrand {
        public:
            QString websiteUrl() const override { return QStringLiteral("https://ostrane.example/"); }
        };
        const SlashOstrane config;
        // Without dropping the slash there would be two of them before "terms-of-use".
        QCOMPARE(config.termsOfServiceUri().toString(), u"https://ostrane.example/terms-of-use"_qs);
        QCOMPARE(config.contactUri().query(), QString());
        // The mail address does not follow the overridden website; it stays that of the Ostrane
        // brand.
        QCOMPARE(config.contactUri().path(), u"support@ostrane.com"_qs);
    }

    void buildInfoSha_data()
    {
        QTest::addColumn<QString>("sha");
        QTest::addColumn<QString>("shortSha");
        // Only a full 40-character lower-case hash is shortened, to its first 9 characters.
        // Anything else gives an empty string, not a shorter piece.
        QTest::newRow("full") << QString(40, QLatin1Char('a')) << QString(9, QLatin1Char('a'));
        QTest::newRow("39 chars") << QString(39, QLatin1Char('a')) << "";
        // One "A" and 39 zeros make the right length, so the capital letter alone is the reason
        // for the refusal.
        QTest::newRow("upper case") << QStringLiteral("A") + QString(39, QLatin1Char('0')) << "";
    }
    void buildInfoSha()
    {
        QFETCH(QString, sha);
        QFETCH(QString, shortSha);
        QCOMPARE(BuildInfo::shortSourceSha(sha), shortSha);
    }

    void aboutVersion()
    {
        // The build number and the short hash are optional parts. In the second call the number is
        // empty and "dev" is no full hash, so both vanish together with their "+" and brackets.
        QCOMPARE(BuildInfo::aboutVersionText(QStringLiteral("1.2.3"), QStringLiteral("45"), QString(40, QLatin1Char('b'))),
                 QStringLiteral("v1.2.3+45 (bbbbbbbbb)"));
        QCOMPARE(BuildInfo::aboutVersionText(QStringLiteral("1.2.3"), QString(), QStringLiteral("dev")),
                 QStringLiteral("v1.2.3"));
        // Only the length is fixed here; the value itself is left open.
        QCOMPARE(BuildInfo::buildId().size(), 64);
    }

    void appConstantsInit()
    {
        // The values are static, so an init() made earlier in this process would otherwise make
        // the first "not known" check fail.
        AppConstants::resetForTesting();
        // A version of blanks counts as unknown, even though a build number comes with it.
        QCoro::waitFor(AppConstants::init([]() -> QCoro::Task<PackageInfo> { co_return PackageInfo{"   ", "9"}; }));
        QVERIFY(!AppConstants::installedVersionKnown());
        // init() has to absorb the exception, or waitFor would throw it into the test. The
        // co_return after the throw is never reached, but it makes the lambda a coroutine, so the
        // error arises in the awaited task and not in the call that creates it.
        QCoro::waitFor(AppConstants::init([]() -> QCoro::Task<PackageInfo> {
            throw std::runtime_error("no package");
            co_return PackageInfo{};
        }));
        QVERIFY(!AppConstants::installedVersionKnown());
        // Two failed attempts do not block a later good one. Blanks around both values are
        // trimmed, so " 7 " becomes "7".
        QCoro::waitFor(AppConstants::init([]() -> QCoro::Task<PackageInfo> { co_return PackageInfo{" 2.0.1 ", " 7 "}; }));
        QVERIFY(AppConstants::installedVersionKnown());
        QCOMPARE(AppConstants::version(), QStringLiteral("2.0.1"));
        QCOMPARE(AppConstants::buildNumber(), QStringLiteral("7"));
        QCOMPARE(AppConstants::databaseName(), QStringLiteral("korvel"));
    }

    // The installed version record beside the program; anything unreadable
    // falls back to the compiled version.
    void installedVersionRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("buildNumber");
        // The fallback values are read from the build rather than written out, so the rows stay
        // right when the compiled version changes.
        const PackageInfo built = AppConstants::builtPackageInfo();
        QTest::newRow("release") << QByteArray(R"({"version": " 0.2.0 ", "build_number": "5"})") << "0.2.0" << "5";
        // The fields fall back separately: the version comes from the record and only the missing
        // build number from the build.
        QTest::newRow("no build number") << QByteArray(R"({"version": "0.2.0"})") << "0.2.0" << built.buildNumber;
        QTest::newRow("blank version") << QByteArray(R"({"version": "  "})") << built.version << built.buildNumber;
        // A version given as a JSON number is refused, not turned into the text "2".
        QTest::newRow("number") << QByteArray(R"({"version": 2})") << built.version << built.buildNumber;
        QTest::newRow("not json") << QByteArray("0.2.0") << built.version << built.buildNumber;
        // The JSON is well formed and its version is good, so size alone causes the fallback. The
        // row shows that more than 5000 bytes is too much, not where the limit lies.
        QTest::newRow("too large") << (QByteArray(R"({"version": "0.2.0", "x": ")") + QByteArray(5000, 'x') + "\"}")
                                   << built.version << built.buildNumber;
        // An empty record makes the test write no file at all, so this row covers a missing file
        // and not an empty one.
        QTest::newRow("none") << QByteArray() << built.version << built.buildNumber;
    }
    void installedVersionRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, version);
        QFETCH(QString, buildNumber);
        QTemporaryDir folder;
        if (!record.isEmpty()) {
            // The file object ends with this block, which flushes and closes it before
            // packageInfoIn() reads the folder.
            QFile file(folder.filePath(QStringLiteral("version.json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(record);
        }
        const PackageInfo info = AppConstants::packageInfoIn(folder.path());
        QCOMPARE(info.version, version);
        QCOMPARE(info.buildNumber, buildNumber);
    }

    void destinations_data()
    {
        QTest::addColumn<int>("brand");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        // A destination that the brand does not offer leads to index 0. Index 1 survives only for
        // ostrane, while index 2 survives for ostrane and dunvale.
        QTest::newRow("korvel explore") << int(Brand::korvel) << 1 << 0;
        QTest::newRow("ostrane explore") << int(Brand::ostrane) << 1 << 1;
        QTest::newRow("dunvale explore") << int(Brand::dunvale) << 1 << 0;
        QTest::newRow("korvel following") << int(Brand::korvel) << 2 << 0;
        QTest::newRow("ostrane following") << int(Brand::ostrane) << 2 << 2;
        QTest::newRow("dunvale following") << int(Brand::dunvale) << 2 << 2;
        // Retired for good: even dunvale, which offers the library destinations, is sent to 0.
        QTest::newRow("retired") << int(Brand::dunvale) << 1016 << 0;
        QTest::newRow("korvel library") << int(Brand::korvel) << 1017 << 0;
        QTest::newRow("dunvale library") << int(Brand::dunvale) << 1018 << 1018;
        QTest::newRow("settings") << int(Brand::korvel) << 1000 << 1000;
        // An index without a rule comes back unchanged and is not sent to 0, so this function does
        // not prove that a destination exists.
        QTest::newRow("unlisted") << int(Brand::korvel) << 4242 << 4242;
    }
    void destinations()
    {
        QFETCH(int, brand);
        QFETCH(int, index);
        QFETCH(int, expected);
        QCOMPARE(NavigationConstants::resolveAvailableDestination(index, BrandConfig::resolve(Brand(brand))), expected);
    }

    void navigationNotifier()
    {
        NavigationNotifier nav(BrandConfig::resolve(Brand::korvel));
        QSignalSpy spy(&nav, &NavigationNotifier::stateChanged);
        // The first move to 1000 changes the state and signals once. The -1 is ignored and the
        // repeated 1000 changes nothing, so the count stays at 1.
        nav.navigateToTab(1000);
        QCOMPARE(nav.index(), 1000);
        nav.navigateToTab(-1);
        QCOMPARE(nav.index(), 1000);
        nav.navigateToTab(1000);
        QCOMPARE(spy.count(), 1);
        // The notifier applies the brand's destinations itself: korvel has no explore tab, so
        // asking for 1 ends on 0.
        nav.navigateToTab(1);
        QCOMPARE(nav.index(), 0);
    }
};

KORVEL_TEST_CLASS(BrandConfigTest);
#include "tst_brand_config.moc"
