#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <memory>

namespace korvel {

// Each change of the X clipboard's owner, told without Qt's clipboard. Qt
// answers a change it sees by having every text field ask the new owner for
// its formats on the window's thread, each ask waiting up to Qt's own bound
// of seconds: an owner that never answers froze the window once per field.
// While a watch lives, Qt's clipboard keeps its change signals to itself (a
// field's "can paste" stays as it was; pasting into it still asks the owner)
// and the changes come from here.
class X11ClipboardChanges final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // None when the app does not run on X11 or its server has no XFixes.
    static std::unique_ptr<X11ClipboardChanges> watch();
    // Watches the events of a server whose XFixes events start at
    // `firstXFixesEvent` for the selection `clipboardAtom`.
    X11ClipboardChanges(quint8 firstXFixesEvent, quint32 clipboardAtom);
    ~X11ClipboardChanges() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // Queued after the event, so Qt has taken the new owner in first.
    void changed();

private:
    quint8 m_selectionNotify;
    quint32 m_clipboard;
    bool m_qtSignalsWereBlocked;
};

} // namespace korvel
