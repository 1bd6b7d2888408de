import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.Studio

// A language as a field: its label, its own name, its code; a tap asks for another.
Rectangle {
    id: field
    objectName: "studio-lang-field"
    required property StudioScreenController studio
    required property string code
    signal tapped()
    readonly property string label: studio.subLangLabel(code)
    // The rows as a plain list: the linter reads a list of rows as one row.
    readonly property var rows: studio.subLanguages(code)
    readonly property var row: rows.filter(r => r.key === code)[0]
    width: parent ? parent.width : 240
    height: 42
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: Theme.withAlpha(Theme.roles.accent, 0.5)

    Row {
        x: 12
        width: parent.width - 24
        height: parent.height
        spacing: 8
        AppText {
            width: parent.width - codeText.width - mark.width - 16
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: field.row && field.row.native.length > 0 ? field.label + "  ·  " + field.row.native : field.label
        }
        AppText {
            id: codeText
            anchors.verticalCenter: parent.verticalCenter
            text: field.code
            color: Theme.roles.textMuted
        }
        AppIcon {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: field.tapped()
    }
}
