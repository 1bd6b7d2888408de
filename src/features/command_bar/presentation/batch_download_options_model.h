#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/settings/domain/format_preset.h"
#include "features/command_bar/presentation/option_form_values.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class ActivePresetController;

// The options of one batch, edited on a private copy of its preset through
// a controller that never writes the stored configuration. Apply ends with
// the copy; every other close ends without a result.
class BatchDownloadOptionsModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showBatchDownloadOptions")
    Q_PROPERTY(korvel::BatchOptionsForm form READ form NOTIFY changed)
public:
    explicit BatchDownloadOptionsModel(const FormatPresetExtended& preset, QObject* parent = nullptr);
    ~BatchDownloadOptionsModel() override;

    // The three fields as {value, options: [{value, label}]}, plus audioOnly.
    BatchOptionsForm form() const;
    const FormatPresetExtended& current() const;
    bool applied() const { return m_applied; }

    Q_INVOKABLE void setMediaType(bool audioOnly);
    Q_INVOKABLE void setFormat(const QString& value);
    // A height for video, an audio choice key for audio.
    Q_INVOKABLE void setQuality(const QString& value);
    Q_INVOKABLE void apply();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<ActivePresetController> m_controller;
    bool m_applied = false;
};

// The edited preset, or none when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<FormatPresetExtended>> showBatchDownloadOptions(QPointer<QObject> context,
                                                                           FormatPresetExtended preset);

} // namespace korvel
