#pragma once

#include "core/platform/desktop/x11_clipboard_reader.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class QMimeData;

namespace korvel {

// The desktop clipboard's text for the link checks. On X11 it comes through
// a connection and thread of its own with a bound on each read, so an owner
// that never answers cannot stall the window; elsewhere through Qt.
class ClipboardTextReader final {
public:
    // Without an X reader, Qt's clipboard.
    explicit ClipboardTextReader(std::unique_ptr<X11ClipboardReader> x11 = nullptr);
    ~ClipboardTextReader();
    // The X reader when the app runs on X11 and its display answers.
    static std::shared_ptr<ClipboardTextReader> forThisDesktop();

    // None when empty, without text, or marked secret by a password manager.
    QCoro::Task<std::optional<QString>> readText();
    // Contents marked "x-kde-passwordManagerHint: secret".
    static bool isSecret(const QMimeData* data);

private:
    std::unique_ptr<X11ClipboardReader> m_x11;
};

} // namespace korvel
