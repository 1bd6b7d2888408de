import QtQuick
import QtQuick.Controls
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A field of one to three lines where Enter sends, and its send button or spinner.
Item {
    id: bar
    property alias text: field.text
    property string hint
    property bool busy: false
    signal submitted()
    implicitHeight: Math.min(field.implicitHeight, 3 * field.font.pixelSize * 1.4 + field.topPadding + field.bottomPadding)

    function forceActiveFocus() { field.forceActiveFocus() }
    // Puts a text back in the field, wrapped as it needs from its first layout.
    function restore(text) { field.restore(text) }

    AppTextArea {
        id: field
        objectName: bar.objectName + "-field"
        anchors.fill: parent
        selectByMouse: true
        enabled: !bar.busy
        leftPadding: 20
        topPadding: 14
        rightPadding: 56
        bottomPadding: 14
        color: Theme.roles.text
        placeholderText: bar.hint
        placeholderTextColor: Theme.roles.textMuted
        Accessible.name: bar.hint
        Keys.onReturnPressed: bar.submitted()
        Keys.onEnterPressed: bar.submitted()
        background: Rectangle {
            radius: Theme.radius.input
            color: Theme.roles.surface2
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? Theme.roles.accent : Theme.roles.border
        }
    }
    AppIconButton {
        id: send
        objectName: bar.objectName + "-send"
        visible: !bar.busy
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        iconName: "arrow_upward"
        text: L10n.tr.text("common.send")
        onClicked: bar.submitted()
        AppToolTip {
            visible: send.hovered
            text: send.text
        }
    }
    AppBusyIndicator {
        visible: bar.busy
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
    }
}
