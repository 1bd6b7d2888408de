#pragma once

#include "core/binaries/binary_manager_progress.h"
#include "core/binaries/binary_type.h"
#include "core/binaries/tool_facts_refresh.h"
#include "core/ui/app_global_banner_model.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The shell's app-wide status banners: one while managed tools are missing,
// with the repair that installs them, and one while the device is offline.
// The banners are rebuilt whenever a source says it changed.
class ShellStatusBanners final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(korvel::AppGlobalBannerModel* model READ model CONSTANT)

public:
    struct Sources {
        // The missing tools; none while they are still being found.
        std::function<std::optional<QList<BinaryType>>()> missingTools;
        // Whether the device is online; none while that is unknown.
        std::function<std::optional<bool>()> online;
        // Installs every missing tool, telling each step.
        std::function<QCoro::Task<>(SetupProgressSink)> downloadAllMissing;
        // Lifts the skip that a failed optional tool gets.
        std::function<void(QList<BinaryType>)> clearOptionalSkipMarks;
        // Makes the tool facts be read again; required.
        std::shared_ptr<ToolFactsRefresh> refreshTools;
        // Where the repair's notices go; none shows without it.
        std::shared_ptr<const SnackBarHost> snackBars;
    };

    explicit ShellStatusBanners(Sources sources, QObject* parent = nullptr);

    AppGlobalBannerModel* model() { return &m_model; }
    bool repairing() const { return m_repairing; }

    // Builds the banners again from the sources.
    void refresh();
    QCoro::Task<> repairMissingTools(QList<BinaryType> tools);

private:
    std::vector<AppGlobalBanner> banners() const;
    void toast(AppSnackBar::Kind kind, const QString& message) const;

    Sources m_sources;
    AppGlobalBannerModel m_model;
    bool m_repairing = false;
};

// The display names of the tools, joined by ", ".
QString toolNames(const QList<BinaryType>& tools);

} // namespace korvel
