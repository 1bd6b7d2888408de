#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace korvel {

enum class Brand { korvel, murello, ostrane, dunvale };
enum class BackendType { php, go };
enum class BrowserExperience { inApp, companion };

QString brandName(Brand brand); // the brand id, e.g. "korvel"
QString toString(Brand brand);  // "Brand.korvel"
QString toString(BackendType type);
QString toString(BrowserExperience mode);
// The first brand whose name equals the lower-cased text; dunvale when none does.
Brand brandFromString(const QString& constant);

// The one of four values that stands for `brand`: every brand other than the
// first three takes Dunvale's.
template <typename T>
const T& byBrand(Brand brand, const T& korvel, const T& murello, const T& ostrane, const T& dunvale) {
    switch (brand) {
    case Brand::korvel:
        return korvel;
    case Brand::murello:
        return murello;
    case Brand::ostrane:
        return ostrane;
    default:
        return dunvale;
    }
}

struct DataRootNames {
    QString company;
    QString product;
};

struct CornerRadii {
    double card;
    double dialog;
    double input;
};

// Everything that differs between the products built from this code base.
class BrandConfig {
public:
    virtual ~BrandConfig() = default;

    virtual Brand brand() const = 0;
    QString id() const { return brandName(brand()); }
    virtual QString displayName() const = 0;
    virtual QString applicationId() const = 0;
    virtual QString appUserModelId() const { return applicationId(); }
    QString databaseName() const { return id(); }
    virtual BackendType backendType() const { return BackendType::go; }
    // The Ostrane family (Ostrane and Dunvale) keeps the platform's folders.
    virtual std::optional<DataRootNames> dataRoot() const = 0;
    virtual bool isOstraneFamily() const { return false; }
    // Sub-folder of Downloads proposed on first launch; none means Downloads itself.
    virtual std::optional<QString> firstLaunchDownloadSubfolder() const { return displayName(); }
    virtual QString logoMarkAsset() const { return QStringLiteral("/logo_mark.png"); }
    virtual CornerRadii cornerRadii() const { return {12, 14, 10}; }
    virtual bool usesCompactBrowserChrome() const { return true; }
    virtual bool usesIllustratedBinarySetup() const { return false; }
    virtual bool retriesInterruptedAppUpdates() const { return true; }
    virtual bool offersExplore() const { return false; }
    virtual bool offersFollowingDestination() const { return false; }
    virtual bool offersLibraryDestinations() const { return false; }
    // The batch import takes mixed links and sources as one draft instead of a list of URLs.
    virtual bool usesMixedBatchImport() const { return false; }
    // Where downloads are proposed on the picker: Downloads itself, or the
    // product's own folder inside it.
    virtual bool picksInsideProductFolder() const { return true; }
    // yt-dlp is asked to bypass geographic restrictions when the user turns it on.
    virtual bool offersGeoBypass() const { return true; }
    // The download filter has a playlist tab; a brand with library playlists
    // keeps them there instead.
    virtual bool filtersPlaylistsAmongDownloads() const { return true; }
    // The download manager reads as a paged history: rows lead with their
    // source and carry no tint while active, tabs are scopes (all, active,
    // needing attention), the search stays open. The playlist library keeps
    // the classic list.
    virtual bool listsDownloadsAsHistory() const { return false; }
    // The update banner carries the product's logo while nothing is pending.
    virtual bool showsLogoOnUpdateBanner() const { return false; }
    // The navigation rail opens with the product's logo mark.
    virtual bool showsLogoOnRail() const { return false; }
    // The navigation rail has taller items, larger icons and wider insets,
    // and folds into a compact form in short windows.
    virtual bool usesSpaciousRail() const { return false; }
    // The downloads' filter toggle is an icon button rather than a labelled
    // chip with a count.
    virtual bool drawsFilterToggleAsIcon() const { return false; }
    // The filter drawer opens under a header with the media type row first,
    // always offers the four main statuses and no watch chips (opening it
    // clears the watch filter), and counts the status row as one filter.
    virtual bool filterDrawerLeadsWithMediaType() const { return false; }
    // The downloads' search field is the narrow, 36 px high form.
    virtual bool usesSlimDownloadSearch() const { return false; }
    // The search glyph grows from 18 to 20 px in the dark theme.
    virtual bool enlargesSearchGlyphInDark() const { return false; }
    // The home screen sits closer to the window's edges and top.
    virtual bool usesSnugHomeMargins() const { return false; }
    // A single link started from the home header may go to the source
    // execution, and a playlist's first analysis is deferred.
    virtual bool handsHeaderLinksToSourceExecution() const { return true; }
    // Titles of grouped and execution cards: medium weight instead of demibold.
    virtual bool usesMediumCardTitles() const { return false; }
    // Titles of grouped image cards at regular weight.
    virtual bool usesRegularImageGroupTitles() const { return false; }
    // The support screen leads with underlined tabs, shows its quick help and
    // its problems as rows rather than tiles and cards, and has no page headers.
    virtual bool usesRowSupportPages() const { return false; }
    QString uriScheme() const { return id(); }
    // Where users download the application again.
    virtual QString websiteUrl() const = 0;
    // Where support requests are mailed.
    virtual QString supportEmail() const = 0;
    // The legal pages and the contact channel of the About page, built from
    // the website and the support address.
    QUrl termsOfServiceUri() const;
    QUrl privacyPolicyUri() const;
    std::optional<QUrl> copyrightPolicyUri() const;
    QUrl contactUri() const;

    // Resolves the build's brand once; later calls return the same configuration.
    static void init();
    static const BrandConfig& current();
    static const BrandConfig& resolve(Brand brand);
};

class KorvelBrand final : public BrandConfig {
public:
    Brand brand() const override { return Brand::korvel; }
    QString displayName() const override { return QStringLiteral("Korvel"); }
    QString applicationId() const override { return QStringLiteral("com.korvel.app"); }
    QString websiteUrl() const override { return QStringLiteral("https://korvel.app"); }
    QString supportEmail() const override { return QStringLiteral("support@korvel.app"); }
    std::optional<DataRootNames> dataRoot() const override
    {
        return DataRootNames{QStringLiteral("Korvel"), QStringLiteral("Korvel Desktop")};
    }
    std::optional<QString> firstLaunchDownloadSubfolder() const override { return std::nullopt; }
    CornerRadii cornerRadii() const override { return {3, 3, 3}; }
    bool picksInsideProductFolder() const override { return false; }
    bool showsLogoOnUpdateBanner() const override { return true; }
    bool showsLogoOnRail() const override { return true; }
};

class MurelloBrand final : public BrandConfig {
public:
    Brand brand() const override { return Brand::murello; }
    QString displayName() const override { return QStringLiteral("Murello"); }
    QString applicationId() const override { return QStringLiteral("com.varnholm.murello"); }
    QString websiteUrl() const override { return QStringLiteral("https://murello.app"); }
    QString supportEmail() const override { return QStringLiteral("support@murello.app"); }
    QString appUserModelId() const override { return QStringLiteral("com.varnholm.murello.desktop"); }
    BackendType backendType() const override { return BackendType::php; }
    std::optional<DataRootNames> dataRoot() const override
    {
        return DataRootNames{QStringLiteral("Murello"), QStringLiteral("Murello Desktop")};
    }
    CornerRadii cornerRadii() const override { return {12, 12, 8}; }
    bool usesIllustratedBinarySetup() const override { return true; }
    bool showsLogoOnRail() const override { return true; }
    bool drawsFilterToggleAsIcon() const override { return true; }
    bool usesSlimDownloadSearch() const override { return true; }
    bool usesRegularImageGroupTitles() const override { return true; }
};

class OstraneBrand : public BrandConfig {
public:
    Brand brand() const override { return Brand::ostrane; }
    QString displayName() const override { return QStringLiteral("Ostrane"); }
    QString applicationId() const override { return QStringLiteral("com.ostrane.app"); }
    QString websiteUrl() const override { return QStringLiteral("https://ostrane.com"); }
    QString supportEmail() const override { return QStringLiteral("support@ostrane.com"); }
    std::optional<DataRootNames> dataRoot() const override { return std::nullopt; }
    bool isOstraneFamily() const final { return true; }
    QString logoMarkAsset() const override { return QStringLiteral("/logo.png"); }
    bool usesCompactBrowserChrome() const override { return false; }
    bool retriesInterruptedAppUpdates() const override { return false; }
    bool offersExplore() const override { return true; }
    bool handsHeaderLinksToSourceExecution() const override { return false; }
};

class DunvaleBrand final : public OstraneBrand {
public:
    Brand brand() const override { return Brand::dunvale; }
    QString displayName() const override { return QStringLiteral("Dunvale"); }
    QString applicationId() const override { return QStringLiteral("com.dunvale.app"); }
    QString websiteUrl() const override { return QStringLiteral("https://dunvale.com"); }
    QString supportEmail() const override { return QStringLiteral("support@dunvale.com"); }
    bool usesCompactBrowserChrome() const override { return true; }
    bool retriesInterruptedAppUpdates() const override { return true; }
    bool offersExplore() const override { return false; }
    bool offersFollowingDestination() const override { return true; }
    bool offersLibraryDestinations() const override { return true; }
    bool usesMixedBatchImport() const override { return true; }
    bool offersGeoBypass() const override { return false; }
    bool filtersPlaylistsAmongDownloads() const override { return false; }
    bool listsDownloadsAsHistory() const override { return true; }
    bool usesSpaciousRail() const override { return true; }
    bool drawsFilterToggleAsIcon() const override { return true; }
    bool filterDrawerLeadsWithMediaType() const override { return true; }
    bool enlargesSearchGlyphInDark() const override { return true; }
    bool usesSnugHomeMargins() const override { return true; }
    bool handsHeaderLinksToSourceExecution() const override { return true; }
    bool usesMediumCardTitles() const override { return true; }
    bool usesRowSupportPages() const override { return true; }
};

} // namespace korvel
