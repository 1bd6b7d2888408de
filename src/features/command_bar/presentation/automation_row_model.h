#pragma once

#include "core/config/brand_config.h"
#include "core/platform/timer_source.h"
#include "features/command_bar/domain/command_bar_rules.h"
#include "features/command_bar/presentation/automation_row_values.h"
#include "features/command_bar/presentation/folder_probe.h"
#include "features/command_bar/presentation/header_library_destination.h"
#include "features/command_bar/presentation/option_form_values.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class PresetEditService;
namespace PresetOptionRules {
enum class InlineMode;
struct InlineWidths;
} // namespace PresetOptionRules

// The header's automation row: the automatic-download switch and, while it
// is on, the inline options that edit the active configuration in place.
// It also watches that the effective save folder exists.
class AutomationRowModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    Q_PROPERTY(bool autoDownload READ autoDownload NOTIFY changed)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY changed)
    Q_PROPERTY(QString switchTooltip READ switchTooltip NOTIFY changed)
    Q_PROPERTY(bool topRule READ topRule CONSTANT)
    Q_PROPERTY(double separatorLeadingGap READ separatorLeadingGap CONSTANT)
    Q_PROPERTY(bool separatorRule READ separatorRule CONSTANT)
    Q_PROPERTY(double separatorTrailingGap READ separatorTrailingGap CONSTANT)
    Q_PROPERTY(QString guidance READ guidance NOTIFY changed)
    Q_PROPERTY(QString advancedIcon READ advancedIcon CONSTANT)
    Q_PROPERTY(int advancedIconSize READ advancedIconSize CONSTANT)
    Q_PROPERTY(bool libraryLocation READ libraryLocation CONSTANT)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(korvel::AutomationRowWidths widths READ widths NOTIFY changed)
    Q_PROPERTY(double spacing READ spacing NOTIFY changed)
    // The captions before the values, by control; empty when they are hidden.
    Q_PROPERTY(korvel::AutomationRowCaptions captions READ captions NOTIFY changed)
    Q_PROPERTY(korvel::OptionSelect media READ media NOTIFY changed)
    Q_PROPERTY(korvel::OptionSelect format READ format NOTIFY changed)
    Q_PROPERTY(korvel::OptionSelect quality READ quality NOTIFY changed)
    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY changed)
    Q_PROPERTY(bool locationMissing READ locationMissing NOTIFY changed)
    Q_PROPERTY(bool libraryDestination READ libraryDestination NOTIFY changed)
public:
    AutomationRowModel(std::shared_ptr<PresetEditService> edits, std::shared_ptr<TimerSource> timers,
                       FolderExists folderExists, Brand brand, QObject* parent = nullptr);
    ~AutomationRowModel() override;

    bool autoDownload() const;
    QString switchLabel() const;
    QString switchTooltip() const;
    bool topRule() const { return m_brand.sectionTopRule; }
    double separatorLeadingGap() const { return m_brand.separatorLeadingGap; }
    bool separatorRule() const { return m_brand.separatorRule; }
    double separatorTrailingGap() const { return m_brand.separatorTrailingGap; }
    // The text under or beside the switch while manual mode is on; empty
    // for a brand without one.
    QString guidance() const;
    QString advancedIcon() const { return m_brand.advancedIcon; }
    int advancedIconSize() const { return m_brand.advancedIconSize; }
    bool libraryLocation() const { return m_brand.libraryLocation; }
    double availableWidth() const { return m_width; }
    void setAvailableWidth(double width);
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    QString mode() const;
    AutomationRowWidths widths() const;
    double spacing() const;
    AutomationRowCaptions captions() const;
    OptionSelect media() const;
    OptionSelect format() const;
    OptionSelect quality() const;
    QString locationLabel() const;
    bool locationMissing() const { return m_missing; }
    QString effectiveSaveLocation() const;
    // A library brand's location control opens the destination dialog and
    // shows the default collection while the configuration has no folder.
    // Throws std::invalid_argument naming a port left unset.
    void setLibraryDestination(std::shared_ptr<HeaderLibraryDestination> destination,
                               std::shared_ptr<HeaderLibraryDialogs> dialogs);
    bool libraryDestination() const { return m_library != nullptr; }
    // Called when the default collection or its label changed.
    void libraryDestinationChanged() { Q_EMIT changed(); }

    Q_INVOKABLE void setAutoDownload(bool on);
    Q_INVOKABLE void chooseMedia(const QString& value);
    Q_INVOKABLE void chooseFormat(const QString& value);
    Q_INVOKABLE void chooseQuality(const QString& value);
    // `anchor` is the control's rectangle in the window, empty while it has no size.
    Q_INVOKABLE void pressLocation(QObject* view, const QRectF& anchor = {});
    // The advanced control: a TikTok URL in the field asks for the TikTok
    // download profile, anything else opens the advanced defaults.
    Q_INVOKABLE void pressAdvanced(QObject* view, const QString& urlText);

Q_SIGNALS:
    void changed();
    void tiktokProfileRequested(const QString& url);

private:
    PresetOptionRules::InlineMode inlineMode() const;
    PresetOptionRules::InlineWidths controlWidths() const;
    void scheduleSaveLocationCheck();
    QCoro::Task<> chooseLibraryLocation(QPointer<QObject> view, std::optional<QRectF> anchor);
    QCoro::Task<> clearConfigurationFolder();
    void probeSaveLocation(const QString& location);

    std::shared_ptr<PresetEditService> m_edits;
    std::shared_ptr<TimerSource> m_timers;
    FolderExists m_folderExists;
    HeaderBrandLayout m_brand;
    double m_width = 0;
    double m_textScale = 1;
    std::optional<QString> m_probedLocation;
    bool m_missing = false;
    std::unique_ptr<TimerSource::Handle> m_recheckTimer;
    // Both set, or neither for a brand without library destinations.
    std::shared_ptr<HeaderLibraryDestination> m_library;
    std::shared_ptr<HeaderLibraryDialogs> m_libraryDialogs;
};

} // namespace korvel
