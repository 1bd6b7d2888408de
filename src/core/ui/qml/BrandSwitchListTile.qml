import QtQuick
import QtQuick.Layouts
import Korvel.Theme

// A settings row with a trailing BrandSwitch; tapping the row toggles too.
// The row and its switch are separate focus stops.
KeyboardFocusRing {
    id: tile
    property bool checked: false
    property string title
    property string subtitle
    property string leadingIcon
    property bool dense: false
    property real horizontalPadding: 16
    signal toggled(bool value)

    implicitWidth: 360
    implicitHeight: (dense ? 48 : 56) + (subtitle.length > 0 ? 18 : 0)
    target: row

    FocusScope {
        id: row
        width: tile.width
        height: tile.height
        activeFocusOnTab: true
        Accessible.role: Accessible.ListItem
        Accessible.name: tile.title
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                tile.toggled(!tile.checked);
                event.accepted = true;
            }
        }

        MouseArea {
            id: rowArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.toggled(!tile.checked)
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.roles.utilityAction
            opacity: rowArea.pressed ? 0.12 : rowArea.containsMouse ? 0.06 : 0
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: tile.horizontalPadding
            anchors.rightMargin: tile.horizontalPadding
            spacing: 16

            AppIcon {
                visible: tile.leadingIcon.length > 0
                name: tile.leadingIcon
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                AppText {
                    Layout.fillWidth: true
                    text: tile.title
                    textStyle: Theme.type.bodyLarge
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
                AppText {
                    Layout.fillWidth: true
                    visible: tile.subtitle.length > 0
                    text: tile.subtitle
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
            }
            BrandSwitch {
                checked: tile.checked
                onToggled: value => tile.toggled(value)
            }
        }
    }
}
