#include "app/app_brand.h"

#include "core/config/app_assets.h"
#include "core/config/brand_config.h"

namespace korvel {

namespace {
// The brand's artwork is compiled into the Korvel.App module's resources.
QUrl moduleAsset(const QString& path) { return QUrl(QStringLiteral("qrc:/qt/qml/Korvel/App/") + path); }
} // namespace

AppBrand::AppBrand(QObject* parent)
    : QObject(parent)
{
    const BrandConfig& brand = BrandConfig::current();
    m_name = brand.displayName();
    m_logoUrl = moduleAsset(AppAssets(brand).logo());
    m_logoMarkUrl = moduleAsset(AppAssets(brand).logoMark());
    m_illustratedSetup = brand.usesIllustratedBinarySetup();
}

} // namespace korvel
