import QtQuick
import Korvel.Theme
import Korvel.Ui

// A compact button naming the current choice; a click opens the choices
// under it, the current one checked, aligned with the button's start edge.
// Dismissing the menu changes nothing. The button takes its own clicks (a
// mouse area), so a row around it never counts them too.
Rectangle {
    id: dropdown
    // The values and, at the same places, what each reads as.
    property list<string> items: []
    property list<string> labels: []
    property string value
    property int minWidth: 140
    property int maxWidth: 220
    property string tooltip
    signal changed(string value)

    function openMenu() {
        menu.popup(dropdown, LayoutMirroring.enabled ? dropdown.width - menu.width : 0, dropdown.height)
    }

    readonly property string currentLabel: {
        const at = items.indexOf(value)
        return at >= 0 ? labels[at] : value
    }

    implicitWidth: Math.max(minWidth, Math.min(maxWidth, shown.implicitWidth + 8 + 16 + 24))
    implicitHeight: shown.implicitHeight + 14
    radius: Theme.radius.input
    color: Theme.roles.surface3
    border.width: 1
    border.color: Theme.dark ? Theme.tone.border : Theme.withAlpha(Theme.roles.border, 0.78)
    activeFocusOnTab: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: tooltip
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            dropdown.openMenu()
            event.accepted = true
        }
    }

    Text {
        id: shown
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: dropdown.width - 12 - 12 - 16 - 8
        text: dropdown.currentLabel
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.roles.text
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    AppIcon {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "expand_more"
        size: 16
        color: Theme.roles.textMuted
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: dropdown.openMenu()
    }
    AppToolTip {
        visible: pointer.containsMouse && dropdown.tooltip.length > 0 && !menu.visible
        text: dropdown.tooltip
    }
    FocusRingFrame {
        shown: dropdown.activeFocus && FocusVisible.value
    }

    AppMenu {
        id: menu
        objectName: dropdown.objectName + "_menu"
        Repeater {
            model: dropdown.items
            // qmllint disable unqualified
            delegate: AppMenuItem {
                required property string modelData
                required property int index
                readonly property bool current: modelData === dropdown.value
                objectName: dropdown.objectName + "_" + modelData
                implicitHeight: 38
                text: dropdown.labels[index]
                font.weight: current ? Font.DemiBold : Font.Normal
                leftPadding: mirrored ? 16 : 16 + 22
                rightPadding: mirrored ? 16 + 22 : 16
                onTriggered: dropdown.changed(modelData)
                AppIcon {
                    objectName: parent.objectName + "_check"
                    x: parent.mirrored ? parent.width - 16 - width : 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: parent.current
                    name: "check"
                    size: 16
                    color: Theme.roles.accent
                }
            }
            // qmllint enable unqualified
        }
    }
}
