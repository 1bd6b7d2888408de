import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Korvel.Theme
import Korvel.L10n

// The extraction and clipboard history drawer: slides in from the right over
// the content, dims it, closes on Escape or a click beside it, and gives
// focus back to where it was when it closes. It never changes `isOpen`
// itself; it asks its owner through `closeRequested`.
FocusScope {
    id: wrapper
    objectName: "history-drawer-wrapper"
    property bool isOpen: false
    // The drawer's contents; a placeholder until the history drawer exists.
    property Component drawerContent: placeholderDrawer
    property real progress: isOpen ? 1 : 0
    property Item focusToRestore: null
    signal closeRequested()

    visible: progress > 0 || isOpen
    focus: isOpen

    Behavior on progress {
        NumberAnimation {
            duration: wrapper.isOpen ? 280 : 220
            easing.type: wrapper.isOpen ? Easing.OutCubic : Easing.InCubic
        }
    }

    onIsOpenChanged: {
        if (isOpen) {
            focusToRestore = Window.window ? Window.window.activeFocusItem : null
            drawer.forceActiveFocus()
        }
    }
    onProgressChanged: {
        // The close animation ended: focus goes back where it was.
        if (progress === 0 && !isOpen && focusToRestore !== null) {
            if (focusToRestore.visible && focusToRestore.enabled)
                focusToRestore.forceActiveFocus()
            focusToRestore = null
        }
    }

    Accessible.role: Accessible.Pane
    Accessible.name: L10n.tr.text("home.clipboardRadar")
    Keys.onEscapePressed: function (event) {
        if (event.modifiers === Qt.NoModifier) {
            wrapper.closeRequested()
            event.accepted = true
        }
    }

    Rectangle {
        objectName: "clipboard_radar_drawer_backdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.24 * wrapper.progress
        MouseArea {
            anchors.fill: parent
            enabled: wrapper.isOpen
            cursorShape: Qt.PointingHandCursor
            onClicked: wrapper.closeRequested()
        }
    }

    FocusScope {
        id: drawer
        objectName: "clipboard_radar_drawer"
        width: 520
        height: parent.height
        x: parent.width - width + (1 - wrapper.progress) * width * 1.04
        opacity: 0.96 + 0.04 * wrapper.progress
        enabled: wrapper.isOpen
        layer.enabled: wrapper.progress > 0 && wrapper.progress < 1

        MouseArea {
            anchors.fill: parent
        }
        Loader {
            anchors.fill: parent
            sourceComponent: wrapper.drawerContent
            focus: true
        }
    }

    Component {
        id: placeholderDrawer
        Rectangle {
            color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface
            Rectangle {
                width: 1
                height: parent.height
                color: Theme.roles.border
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.top: parent.top
                anchors.topMargin: 18
                text: L10n.tr.text("home.clipboardRadar")
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.roles.text
            }
            Button {
                objectName: "history-drawer-close"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.top: parent.top
                anchors.topMargin: 12
                text: L10n.tr.text("common.close")
                // The linter cannot follow an id into a component, and binding the
                // file's components (ComponentBehavior: Bound) keeps Loader from
                // creating them under Qt 6.4.
                onClicked: wrapper.closeRequested() // qmllint disable unqualified
            }
        }
    }
}
