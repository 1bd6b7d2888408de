/*
 * Chooses the one brand this process runs as and derives brand-dependent names and page addresses.
 * init() picks it once, from the test switch or else the compiled constant, and current() calls
 * init() itself, so no caller has to do it first. The page methods switch on brand() and join a
 * fixed path to the brand's website.
 */
#include "core/config/brand_config.h"

#include "core/config/build_constants.h"
#include "core/config/test_brand_switch.h"

#include <QtGlobal>

#include <array>

namespace korvel {

namespace {
// brandFromString() searches this list, so a brand left out of it would resolve to the fallback.
constexpr std::array kBrands{Brand::korvel, Brand::murello, Brand::ostrane, Brand::dunvale};
const BrandConfig* g_current = nullptr;
} // namespace

QString brandName(Brand brand)
{
    switch (brand) {
    case Brand::korvel:
        return QStringLiteral("korvel");
    case Brand::murello:
        return QStringLiteral("murello");
    case Brand::ostrane:
        return QStringLiteral("ostrane");
    case Brand::dunvale:
        return QStringLiteral("dunvale");
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new brand is not handled.
    return {};
}

namespace {
// The Ostrane family writes its website with at most one trailing "/" to drop.
QUrl websitePage(const BrandConfig& config, const QString& path)
{
    QString base = config.websiteUrl();
    // The paths begin with "/", so keeping the base's own slash would give "//terms-of-use".
    if (config.isOstraneFamily() && base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + path);
}

QUrl mailTo(const QString& address)
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(address);
    return mail;
}
} // namespace

QUrl BrandConfig::termsOfServiceUri() const
{
    switch (brand()) {
    case Brand::korvel: return websitePage(*this, QStringLiteral("/terms"));
    case Brand::murello: return websitePage(*this, QStringLiteral("/termService/"));
    case Brand::ostrane: return websitePage(*this, QStringLiteral("/terms-of-use"));
    case Brand::dunvale: return websitePage(*this, QStringLiteral("/legal/terms-of-use/"));
    }
    return {};
}

QUrl BrandConfig::privacyPolicyUri() const
{
    switch (brand()) {
    case Brand::korvel: return websitePage(*this, QStringLiteral("/privacy"));
    case Brand::murello: return websitePage(*this, QStringLiteral("/privacyPolicy/"));
    case Brand::ostrane: return websitePage(*this, QStringLiteral("/privacy-policy"));
    case Brand::dunvale: return websitePage(*this, QStringLiteral("/legal/privacy-policy/"));
    }
    return {};
}

// Dunvale alone has such a page; callers must handle none for the other brands.
std::optional<QUrl> BrandConfig::copyrightPolicyUri() const
{
    if (brand() == Brand::dunvale)
        return websitePage(*this, QStringLiteral("/legal/copyright-policy/"));
    return std::nullopt;
}

// Two brands have a contact page; the other two get a mailto link to their support address, so the
// result is not always a web page.
QUrl BrandConfig::contactUri() const
{
    switch (brand()) {
    case Brand::murello: return websitePage(*this, QStringLiteral("/contactUs/"));
    case Brand::dunvale: return websitePage(*this, QStringLiteral("/contact/"));
    case Brand::korvel:
    case Brand::ostrane: return mailTo(supportEmail());
    }
    return {};
}

QString toString(Brand brand) { return QStringLiteral("Brand.") + brandName(brand); }

QString toString(BackendType type)
{
    return type == BackendType::php ? QStringLiteral("BackendType.php") : QStringLiteral("BackendType.go");
}

QString toString(BrowserExperience mode)
{
    return mode == BrowserExperience::inApp ? QStringLiteral("BrowserExperience.inApp")
                                            : QStringLiteral("BrowserExperience.companion");
}

// Matches the bare name in any letter case: "Murello" gives murello. Anything else gives dunvale,
// including the "Brand.murello" form that toString() writes.
Brand brandFromString(const QString& constant)
{
    const QString lowered = constant.toLower();
    for (Brand brand : kBrands)
        if (brandName(brand) == lowered)
            return brand;
    return Brand::dunvale;
}

// The four configurations are function-local statics, built on the first call and kept until the
// process exits, so the returned reference and g_current stay valid.
const BrandConfig& BrandConfig::resolve(Brand brand)
{
    static const KorvelBrand korvel;
    static const MurelloBrand murello;
    static const OstraneBrand ostrane;
    static const DunvaleBrand dunvale;
    return byBrand<BrandConfig>(brand, korvel, murello, ostrane, dunvale);
}

void BrandConfig::init()
{
    // The first choice stands: later changes to the environment variable have no effect.
    if (g_current)
        return;
    const std::optional<Brand> switched = testBrandSwitch(qgetenv("KORVEL_TEST_BRAND"), runningProgramFolder(),
                                                          QString::fromUtf8(build::kBrandSwitchFolder));
    // The compiled constant decides only when the test switch yields no brand.
    g_current = &resolve(switched.value_or(brandFromString(QString::fromUtf8(build::kBrandConstant))));
}

const BrandConfig& BrandConfig::current()
{
    init();
    return *g_current;
}

} // namespace korvel
