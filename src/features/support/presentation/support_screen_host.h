#pragma once

#include "features/support/presentation/support_screen_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Makes the model of each support screen the shell builds, from the parts
// the application wired once.
class SupportScreenHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
public:
    // The parts are checked here, so a missing one fails when the application starts.
    explicit SupportScreenHost(SupportScreenModel::Parts parts, QObject* parent = nullptr);

    // The model lives as long as `owner`, the screen.
    Q_INVOKABLE korvel::SupportScreenModel* makeScreen(QObject* owner) const;

private:
    SupportScreenModel::Parts m_parts;
};

} // namespace korvel
