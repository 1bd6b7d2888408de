#pragma once

#include "core/network/state_cell.h"
#include "features/conversion/domain/conversion_config.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/player/presentation/quick_edit_panels.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

// The edits of the quick-edit panel, kept for the life of the process.
class QuickEditConfigStore {
public:
    virtual ~QuickEditConfigStore() = default;
    virtual ConversionConfig current() const = 0;
    virtual void replace(ConversionConfig config) = 0;
};

// The conversion queue: the job "Quick Edit" of one file, with the queue's
// own output name next to it; throws when the queue refuses it.
class QuickEditQueue {
public:
    virtual ~QuickEditQueue() = default;
    virtual QCoro::Task<> addToQueue(ConversionConfig config, QString inputPath) = 0;
};

// All required.
struct QuickEditServices {
    std::shared_ptr<QuickEditConfigStore> config;
    std::shared_ptr<QuickEditQueue> queue;
    // Whether the managed ffmpeg is known to be there.
    std::shared_ptr<StateCell<bool>> ffmpegAvailable = std::make_shared<StateCell<bool>>(false);
    // Its toasts.
    std::shared_ptr<PlayerHostWindow> window;
};

// The translation key of a refused export.
QString quickEditFailureKey(const std::exception_ptr& failure);

// The quick-edit side panel of the full-window video player: the selected
// tool, its panel made afresh from the kept edits, and the export.
class QuickEditState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kept by the floating players' host")
    Q_PROPERTY(int tool READ tool NOTIFY toolChanged)
    Q_PROPERTY(korvel::TrimPanelState* trim READ trim NOTIFY toolChanged)
    Q_PROPERTY(korvel::CropPanelState* crop READ crop NOTIFY toolChanged)
    Q_PROPERTY(korvel::AdjustmentsPanelState* adjustments READ adjustments NOTIFY toolChanged)
    Q_PROPERTY(korvel::VolumePanelState* volume READ volume NOTIFY toolChanged)
    Q_PROPERTY(bool canExport READ canExport NOTIFY canExportChanged)
public:
    explicit QuickEditState(QuickEditServices services, QObject* parent = nullptr);

    // The media the next export converts, and the size of its picture as
    // the player knows it (empty while unknown).
    void setDownload(DownloadEntity download, std::function<QSize()> frameSize = {});
    const QuickEditServices& services() const { return m_services; }

    int tool() const { return int(m_tool); }
    TrimPanelState* trim() const { return m_trim; }
    CropPanelState* crop() const { return m_crop; }
    AdjustmentsPanelState* adjustments() const { return m_adjustments; }
    VolumePanelState* volume() const { return m_volume; }
    bool canExport() const { return m_services.ffmpegAvailable->state(); }

    // Every opening starts at the trim tool.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void selectTool(int tool);
    // The panel left the screen: a late export answer shows nothing.
    Q_INVOKABLE void end();
    Q_INVOKABLE void exportEdit();
    QCoro::Task<> exportTask();

    // Qt-friendly pixel rules of the layout.
    Q_INVOKABLE double panelWidth(double availableWidth) const { return quickEditPanelWidth(availableWidth); }
    Q_INVOKABLE bool compact(double availableWidth) const { return quickEditIsCompact(availableWidth); }
    Q_INVOKABLE bool showsCaptionControls(bool fullscreen, double availableWidth, bool rightToLeft) const;

Q_SIGNALS:
    void toolChanged();
    void canExportChanged();
    // The export was queued: the screen leaves edit mode.
    void closeRequested();

private:
    void makePanel();
    void edit(const std::function<void(ConversionConfig&)>& change);

    QuickEditServices m_services;
    DownloadEntity m_download;
    std::function<QSize()> m_frameSize;
    QuickEditTool m_tool = QuickEditTool::trim;
    // Counts openings, so an answer for a closed panel is dropped.
    quint64 m_opening = 0;
    bool m_shown = false;
    QPointer<TrimPanelState> m_trim;
    QPointer<CropPanelState> m_crop;
    QPointer<AdjustmentsPanelState> m_adjustments;
    QPointer<VolumePanelState> m_volume;
};

} // namespace korvel
