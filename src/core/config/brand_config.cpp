#include "core/config/brand_config.h"

#include "core/config/build_constants.h"

#include <array>

namespace korvel {

namespace {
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

Brand brandFromString(const QString& constant)
{
    const QString lowered = constant.toLower();
    for (Brand brand : kBrands)
        if (brandName(brand) == lowered)
            return brand;
    return Brand::dunvale;
}

const BrandConfig& BrandConfig::resolve(Brand brand)
{
    static const KorvelBrand korvel;
    static const MurelloBrand murello;
    static const OstraneBrand ostrane;
    static const DunvaleBrand dunvale;
    switch (brand) {
    case Brand::korvel:
        return korvel;
    case Brand::murello:
        return murello;
    case Brand::ostrane:
        return ostrane;
    case Brand::dunvale:
        break;
    }
    return dunvale;
}

void BrandConfig::init()
{
    if (!g_current)
        g_current = &resolve(brandFromString(QString::fromUtf8(build::kBrandConstant)));
}

const BrandConfig& BrandConfig::current()
{
    init();
    return *g_current;
}

} // namespace korvel
