import QtQuick
import Korvel.Theme
import Korvel.Ui

// One setting: icon, title over an optional subtitle, and the control at the
// end; optional content below. A row without `tappable` ignores clicks while
// its control still works.
Item {
    id: row
    property string icon
    property string title
    property string subtitle
    property bool tappable: false
    // Cut with an ellipsis after this many lines; 0 wraps without limit.
    property int subtitleMaxLines: 0
    default property alias trailing: trailingSlot.data
    property alias below: belowSlot.data
    signal tapped()

    width: parent ? parent.width : 0
    implicitHeight: line.height + belowSlot.childrenRect.height + 24
    activeFocusOnTab: tappable
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onPressed: event => {
        if (row.tappable && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            row.tapped()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.card
        color: hover.hovered && row.tappable ? Theme.withAlpha(Theme.roles.surface3, 0.6) : "transparent"
    }
    HoverHandler {
        id: hover
        cursorShape: row.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: row.tappable
        onTapped: row.tapped()
    }

    Item {
        id: line
        x: 16
        y: 12
        width: row.width - 32
        height: Math.max(texts.implicitHeight, trailingSlot.childrenRect.height)

        // Anchored rather than placed, so a right-to-left layout mirrors the line.
        AppIcon {
            id: leading
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            size: 19
            color: Theme.roles.textMuted
        }
        Column {
            id: texts
            anchors.left: leading.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: line.width - leading.width - 12 - trailingSlot.childrenRect.width - 16
            spacing: 1
            // Aligned at the start edge even when a text reads the other way
            // (a path in a right-to-left language): an explicit alignment mirrors.
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: row.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelLarge.font.pixelSize
                font.weight: Theme.type.labelLarge.font.weight
                color: Theme.roles.text
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                visible: row.subtitle.length > 0
                horizontalAlignment: Text.AlignLeft
                text: row.subtitle
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodySmall.font.pixelSize
                color: Theme.roles.textMuted
                wrapMode: Text.Wrap
                maximumLineCount: row.subtitleMaxLines > 0 ? row.subtitleMaxLines : 100000
                elide: row.subtitleMaxLines > 0 ? Text.ElideRight : Text.ElideNone
            }
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
    Item {
        id: belowSlot
        x: 16
        y: line.y + line.height + 4
        width: row.width - 32
        height: childrenRect.height
    }
}
