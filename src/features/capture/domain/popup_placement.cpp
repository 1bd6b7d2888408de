#include "features/capture/domain/popup_placement.h"

#include <QRegularExpression>
#include <array>

namespace korvel {

namespace {

constexpr std::array<QLatin1StringView, 15> kPopupLanguages{
    QLatin1StringView("en"), QLatin1StringView("vi"), QLatin1StringView("es"), QLatin1StringView("pt"),
    QLatin1StringView("ja"), QLatin1StringView("ko"), QLatin1StringView("zh"), QLatin1StringView("de"),
    QLatin1StringView("fr"), QLatin1StringView("ru"), QLatin1StringView("ar"), QLatin1StringView("hi"),
    QLatin1StringView("id"), QLatin1StringView("th"), QLatin1StringView("tr")};

// Screens that cannot be read count as holding the window.
bool isOnScreen(const QPointF& position, const std::optional<PopupDisplays>& displays) {
    if (!displays)
        return true;
    const QRectF window(position, kPopupWindowSize);
    for (const QRectF& area : displays->visibleAreas) {
        if (area.contains(window))
            return true;
    }
    return false;
}

} // namespace

QString captureLocaleCode(const QString& localeName) {
    const qsizetype cut = localeName.indexOf(QRegularExpression(QStringLiteral("[_-]")));
    const QString first = (cut < 0 ? localeName : localeName.left(cut)).toLower();
    for (const QLatin1StringView code : kPopupLanguages) {
        if (first == code)
            return first;
    }
    return QStringLiteral("en");
}

std::optional<QPointF> popupPlacement(const std::optional<WindowPosition>& saved,
                                      const std::optional<PopupDisplays>& displays, const QList<QRectF>& avoid) {
    const std::optional<QRectF> primary = displays ? displays->primary : std::nullopt;
    std::optional<QPointF> target;
    if (saved && isOnScreen(QPointF(saved->x, saved->y), displays))
        target = QPointF(saved->x, saved->y);
    else if (primary)
        target = WindowGeometryService::bottomRightPosition(*primary);
    if (!target || avoid.isEmpty() || !primary)
        return target;
    const QRectF area = WindowGeometryService::chooseDisplayForWindow(displays->visibleAreas, *primary,
                                                                      QRectF(*target, kPopupWindowSize));
    return WindowGeometryService::avoidOverlaps(avoid, *target, area);
}

} // namespace korvel
