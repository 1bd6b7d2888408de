import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// The application's button. `variant` is "filled" (accent fill), "elevated",
// "text" or "outlined"; `fillColor` and `labelColor` override the filled
// colours (the confirm dialog's destructive button), `foreground` and
// `borderColor` those of the other variants, and `cornerRadius` the brand's
// button radius; `iconTrailing` puts the icon after the label. Hover and press tint the button with its text colour. The
// keyboard focus ring lies 2 to 4 px outside the button.
T.Button {
    id: control
    property string variant: "filled"
    property string iconName
    property int iconSize: 18
    property bool iconTrailing: false
    property color fillColor: Theme.roles.accent
    property color labelColor: Theme.roles.onAccent
    readonly property bool filled: variant === "filled"
    property color foreground: filled ? labelColor : Theme.roles.utilityAction
    property color borderColor: Theme.highContrast ? Theme.roles.outline : Theme.tone.border
    property real cornerRadius: Theme.radius.button

    implicitWidth: Math.max(80, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.StrongFocus
    // Enter activates a focused button, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    font: variant === "filled" || variant === "elevated" ? Theme.type.buttonPrimary.font
                                                         : Theme.type.buttonSecondary.font

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // The label stays centred when the button is wider than it needs.
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            layoutDirection: control.iconTrailing ? Qt.RightToLeft : Qt.LeftToRight
            AppIcon {
                visible: control.iconName.length > 0
                name: control.iconName
                size: control.iconSize
                color: control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control.foreground
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    // qmllint enable deferred-property-id

    background: Rectangle {
        radius: Math.min(control.cornerRadius, height / 2)
        color: control.filled ? control.fillColor
               : control.variant === "elevated" ? Theme.roles.surface1 : "transparent"
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control.borderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.filled ? "#000000" : control.foreground
            opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered ? 0.08 : 0
        }

        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            ringRadius: parent.radius
        }
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
