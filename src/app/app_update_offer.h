#pragma once

#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// Whether the latest update check offers an update that the user may take
// now; a mandatory one is offered by the blocking update gate instead.
class AppUpdateOffer final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
public:
    explicit AppUpdateOffer(std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> latest,
                            QObject* parent = nullptr);

    bool available() const;

Q_SIGNALS:
    void availableChanged();

private:
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> m_latest;
};

} // namespace korvel
