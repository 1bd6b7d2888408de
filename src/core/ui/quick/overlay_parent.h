#pragma once

class QObject;
class QQuickItem;

namespace korvel {

// The item a dialog opened from `context` (an item or a window) is parented
// to: the window's content item, so the dialog covers the whole window; the
// item itself while it has no window yet; none for anything else.
QQuickItem* overlayParent(QObject* context);

} // namespace korvel
