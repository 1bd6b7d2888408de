import QtQuick
import QtQuick.Window
import Korvel.Theme
import Korvel.L10n
import Korvel.Shell

// The 40-pixel strip across the top of the shell: the brand box (for the
// brands that have one), the drag region with the trailing action, and the
// caption buttons at the end.
Item {
    id: strip
    objectName: "window-top-strip"
    property bool showBrandBox: false
    property color backgroundColor: "transparent"
    property bool hasBackground: false
    property Component trailingAction: null
    signal brandTapped()

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool rightToLeft: L10n.rightToLeft
    readonly property real brandBoxWidth: ShellStyle.stripBrandBoxWidth(windowWidth, rightToLeft)
    readonly property color ruleColor: ShellStyle.railPalette(Theme.dark, Theme.highContrast).rule

    height: 40

    Rectangle {
        objectName: "window-strip-background"
        anchors.fill: parent
        visible: strip.hasBackground
        color: strip.backgroundColor
    }

    Row {
        anchors.fill: parent
        LayoutMirroring.enabled: false

        Item {
            objectName: "window-strip-brand"
            visible: strip.showBrandBox && !strip.rightToLeft
            width: visible ? strip.brandBoxWidth : 0
            height: 40
        }
        Item {
            id: dragHost
            width: strip.width - controls.width
                   - (strip.showBrandBox && (!strip.rightToLeft || strip.brandBoxWidth > 0) ? strip.brandBoxWidth : 0)
            height: 40
            LayoutMirroring.enabled: strip.rightToLeft
            LayoutMirroring.childrenInherit: true

            WindowDragArea {
                objectName: "window-strip-drag-region"
                anchors.fill: parent
            }
            Loader {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: strip.trailingAction
            }
        }
        Item {
            visible: strip.showBrandBox && strip.rightToLeft && strip.brandBoxWidth > 0
            width: visible ? strip.brandBoxWidth : 0
            height: 40
        }
        WindowCaptionControls {
            id: controls
        }
    }

    Rectangle {
        objectName: "window-strip-bottom-rule"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: strip.ruleColor
    }
}
