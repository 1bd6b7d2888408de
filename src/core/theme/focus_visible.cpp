/*
 * Watches input through an event filter on the application object and turns it into one flag for
 * focus visuals. The filter sorts key and pointer presses and passes them to setKeyboard, which
 * notifies readers when the flag changes. The application object must exist before the first call
 * to instance(), since it is both the parent and the watched object.
 */
#include "core/theme/focus_visible.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPointer>

namespace korvel {

namespace {

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

FocusVisible::FocusVisible(QObject* parent)
    : QObject(parent) {
    if (parent)
        parent->installEventFilter(this);
}

FocusVisible* FocusVisible::instance() {
    // The application deletes its child; QPointer then reads null instead of dangling, and a later
    // call builds a new instance.
    static QPointer<FocusVisible> instance;
    if (!instance)
        instance = new FocusVisible(QCoreApplication::instance());
    return instance;
}

FocusVisible* FocusVisible::create(QQmlEngine*, QJSEngine*) {
    FocusVisible* visible = instance();
    // The application owns the object, so a QML engine must not delete it while others still use
    // it.
    QJSEngine::setObjectOwnership(visible, QJSEngine::CppOwnership);
    return visible;
}

bool FocusVisible::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Ctrl+C leaves the flag alone, while Shift+Tab sets it, because Shift is not among the
        // held modifiers tested. Auto-repeat is skipped so that a key still held during a click
        // does not turn the flag back on.
        if (!key->isAutoRepeat() && !isModifierKey(key->key()) && !held)
            setKeyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboard(false);
        break;
    default:
        break;
    }
    // Nothing is consumed here: the base filter returns false and the event goes on to its
    // receiver.
    return QObject::eventFilter(watched, event);
}

void FocusVisible::setKeyboard(bool keyboard) {
    // One press can pass the application filter several times on its way through window and item;
    // repeats stop here.
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    Q_EMIT valueChanged();
}

} // namespace korvel
