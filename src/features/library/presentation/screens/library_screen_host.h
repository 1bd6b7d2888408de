#pragma once

#include "features/library/presentation/screens/library_screen_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Makes the state of each library explorer the shell shows, from the parts
// the application wired once.
class LibraryScreenHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
public:
    // The parts are checked here, so a missing one fails when the application starts.
    explicit LibraryScreenHost(LibraryScreenState::Parts parts, QObject* parent = nullptr);

    // Opening the folders destination starts at the Library Root; the state
    // lives as long as `owner`, its view.
    Q_INVOKABLE korvel::LibraryScreenState* makeScreen(QObject* owner) const;

private:
    LibraryScreenState::Parts m_parts;
};

} // namespace korvel
