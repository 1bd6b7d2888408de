#pragma once

#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"
#include "core/ui/update_dialog_model.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class SelfUpdateLink;
class UpdateDesktop;
class UpdateInstallRecord;

// The update dialog over the live offer and the self-update: the model
// follows both, and its requests go to the self-update and the browser.
class UpdateDialogBinding final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the update banner")
    Q_PROPERTY(korvel::UpdateDialogModel* model READ model CONSTANT)
    // An available offer exists; the dialog closes when it goes away.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    struct Services {
        std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer;
        std::shared_ptr<SelfUpdateLink> updates;
        QString runningVersion;
        QUrl website;
        // Required.
        std::shared_ptr<UpdateDesktop> desktop;
        // The last install's record; none reads as never handed off.
        std::shared_ptr<const UpdateInstallRecord> installRecord;
    };

    explicit UpdateDialogBinding(Services services, QObject* parent = nullptr);
    ~UpdateDialogBinding() override;

    UpdateDialogModel* model() const { return m_model.get(); }
    bool available() const;
    // Brings the model up to date with the offer and the self-update state.
    void sync();

Q_SIGNALS:
    void availableChanged();

private:
    Services m_services;
    std::unique_ptr<UpdateDialogModel> m_model;
    bool m_available = false;
};

} // namespace korvel
