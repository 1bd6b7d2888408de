/*
 * Turns the shell's script array into typed banners, sorts them and hands them to QML as plain
 * rows. Both setters end in the vector overload, which sorts once and signals, so readers find
 * m_banners already in display order. A row number from `sorted` is therefore also the index that
 * triggerAction expects, valid until the list is next set.
 */
#include "core/ui/app_global_banner_model.h"

#include <algorithm>

namespace korvel {

std::vector<AppGlobalBanner> sortedBanners(std::vector<AppGlobalBanner> banners) {
    std::stable_sort(banners.begin(), banners.end(), [](const AppGlobalBanner& a, const AppGlobalBanner& b) {
        return a.priority < b.priority;
    });
    return banners;
}

AppGlobalBannerModel::AppGlobalBannerModel(QObject* parent)
    : QObject(parent) {}

void AppGlobalBannerModel::setBanners(const QJSValue& banners) {
    m_source = banners;
    std::vector<AppGlobalBanner> parsed;
    // A value without a length, such as undefined or null, reads as 0 here and so clears the
    // stack.
    const int length = banners.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i) {
        const QJSValue item = banners.property(quint32(i));
        AppGlobalBanner banner;
        banner.id = item.property(QStringLiteral("id")).toString();
        banner.icon = item.property(QStringLiteral("icon")).toString();
        banner.message = item.property(QStringLiteral("message")).toString();
        banner.tone = AppGlobalBanner::Tone(item.property(QStringLiteral("tone")).toInt());
        // Clamping keeps the sort key inside the enum: 7 becomes Advisory (2) and -1 becomes
        // Blocking (0). A missing priority converts to 0 and so sorts first.
        banner.priority = AppGlobalBanner::Priority(
            std::clamp(item.property(QStringLiteral("priority")).toInt(),
                       int(AppGlobalBannerPriority::Blocking), int(AppGlobalBannerPriority::Advisory)));
        const QJSValue label = item.property(QStringLiteral("actionLabel"));
        // Tested first because toString() on a missing property would give the text "undefined".
        banner.actionLabel = label.isString() ? label.toString() : QString();
        const QJSValue action = item.property(QStringLiteral("onAction"));
        if (action.isCallable())
            banner.onAction = [action]() mutable { action.call(); };
        parsed.push_back(std::move(banner));
    }
    setBanners(std::move(parsed));
}

void AppGlobalBannerModel::setBanners(std::vector<AppGlobalBanner> banners) {
    m_banners = sortedBanners(std::move(banners));
    Q_EMIT bannersChanged();
}

QList<AppGlobalBannerRow> AppGlobalBannerModel::sorted() const {
    QList<AppGlobalBannerRow> rows;
    rows.reserve(qsizetype(m_banners.size()));
    for (const AppGlobalBanner& banner : m_banners) {
        rows << AppGlobalBannerRow{.bannerId = banner.id,
                                   .icon = banner.icon,
                                   .message = banner.message,
                                   .tone = int(banner.tone),
                                   .actionLabel = banner.actionLabel,
                                   .hasAction = bool(banner.onAction)};
    }
    return rows;
}

void AppGlobalBannerModel::triggerAction(int row) {
    // A row can be out of date by the time the click arrives, so one outside the list is ignored.
    if (row < 0 || row >= count())
        return;
    // The action may replace the banners; run a copy.
    const auto action = m_banners[size_t(row)].onAction;
    if (action)
        action();
}

} // namespace korvel
