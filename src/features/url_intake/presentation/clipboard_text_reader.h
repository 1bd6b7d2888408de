#pragma once

#include "core/platform/desktop/x11_clipboard_changes.h"
#include "core/platform/desktop/x11_clipboard_reader.h"
#include "features/url_intake/domain/clipboard_text_source.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace korvel {

// The desktop clipboard's text for the link checks, and word of its changes.
// On X11 the text comes through a connection and thread of its own with a
// bound on each read, and the changes from a watch that keeps Qt's text
// fields from asking each new owner on the window's thread, so an owner that
// never answers cannot stall the window; elsewhere both come through Qt.
class ClipboardTextReader final : public ClipboardTextSource {
public:
    // Without an X reader, Qt's clipboard; without an X watch, Qt's signal.
    explicit ClipboardTextReader(std::unique_ptr<X11ClipboardReader> x11 = nullptr,
                                 std::unique_ptr<X11ClipboardChanges> changes = nullptr);
    ~ClipboardTextReader() override;
    // The X reader and watch when the app runs on X11 and its display answers.
    static std::shared_ptr<ClipboardTextReader> forThisDesktop();

    // Calls `onChange` in `context`'s thread after each change of the clipboard.
    QMetaObject::Connection connectChanges(QObject* context, std::function<void()> onChange) const;

    // None when empty, without text, or marked secret by a password manager.
    QCoro::Task<std::optional<QString>> readText() override;
    // Contents marked "x-kde-passwordManagerHint: secret".
    static bool isSecret(const QMimeData* data);

private:
    std::unique_ptr<X11ClipboardReader> m_x11;
    std::unique_ptr<X11ClipboardChanges> m_changes;
};

} // namespace korvel
