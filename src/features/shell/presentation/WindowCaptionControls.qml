import QtQuick
import QtQuick.Window
import Korvel.L10n
import Korvel.Shell

// Minimize, maximize or restore, and close, always laid out left to right.
Row {
    id: controls
    objectName: "window-caption-controls"
    // The host window, read untyped: QML's Window names only windows made in
    // QML, and a window made in C++ (a QQuickView) is not one.
    readonly property var hostWindow: Window.window
    readonly property bool isMaximized: hostWindow !== null && hostWindow.visibility === Window.Maximized
    property bool toggleInFlight: false

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    function toggleMaximize() {
        if (controls.toggleInFlight || controls.hostWindow === null)
            return
        controls.toggleInFlight = true
        if (controls.isMaximized)
            controls.hostWindow.showNormal()
        else
            controls.hostWindow.showMaximized()
        controls.toggleInFlight = false
    }

    CaptionButton {
        objectName: "window-control-minimize"
        glyphKind: CaptionGlyph.Minimize
        tooltipText: L10n.tr.text("keyboardShortcuts.item.minimizeWindow")
        onClicked: if (controls.hostWindow) controls.hostWindow.showMinimized()
    }
    CaptionButton {
        objectName: controls.isMaximized ? "window-control-restore" : "window-control-maximize"
        glyphKind: controls.isMaximized ? CaptionGlyph.Restore : CaptionGlyph.Maximize
        tooltipText: L10n.tr.text(controls.isMaximized ? "keyboardShortcuts.item.restoreWindow"
                                                       : "keyboardShortcuts.item.maximizeWindow")
        onClicked: controls.toggleMaximize()
    }
    CaptionButton {
        objectName: "window-control-close"
        glyphKind: CaptionGlyph.Close
        tooltipText: L10n.tr.text("keyboardShortcuts.item.closeWindow")
        // The window's close handling decides between the tray and quitting.
        onClicked: if (controls.hostWindow) controls.hostWindow.close()
    }
}
