import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A text field with a floating label: inside while the field is empty and
// unfocused, on the top border otherwise; `errorText` marks it in error.
// `fillColor`, `borderColor` and `focusBorderColor` set the frame.
T.TextField {
    id: control
    property string label
    property string errorText
    readonly property bool inError: errorText.length > 0
    readonly property bool rtl: LayoutMirroring.enabled
    readonly property bool floated: activeFocus || text.length > 0 || preeditText.length > 0
    property color fillColor: Theme.highContrast ? Theme.roles.surface1 : Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
    property color borderColor: Theme.highContrast ? Theme.roles.outline : Theme.tone.border
    property color focusBorderColor: Theme.roles.focus

    implicitWidth: 240
    implicitHeight: 44 + (inError ? errorLine.implicitHeight + 4 : 0)
    leftPadding: 12
    rightPadding: 12
    topPadding: 7
    bottomPadding: 7 + (inError ? errorLine.implicitHeight + 4 : 0)
    font: Theme.type.input.font
    color: Theme.roles.text
    selectionColor: Theme.roles.selectedBackground
    selectedTextColor: Theme.roles.selectedForeground
    placeholderTextColor: Theme.highContrast ? Theme.roles.textSecondary : Theme.tone.muted
    verticalAlignment: TextInput.AlignVCenter
    horizontalAlignment: TextInput.AlignLeft
    opacity: enabled ? 1 : 0.55
    placeholderText: ""

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    cursorDelegate: Rectangle {
        width: 1.5
        color: Theme.roles.focus
        visible: control.activeFocus && control.cursorVisible
    }
    // qmllint enable unqualified

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    background: Item {
        Rectangle {
            id: frame
            width: parent.width
            height: 44
            radius: Theme.radius.input
            color: control.fillColor
            border.width: control.activeFocus || (Theme.highContrast && control.inError) ? (Theme.highContrast ? 2 : 1.5) : 1
            border.color: control.inError ? Theme.roles.danger
                          : control.activeFocus ? control.focusBorderColor : control.borderColor
        }

        Rectangle {
            // The label's notch in the border.
            visible: control.floated && control.label.length > 0
            x: floatingLabel.x - 4 + (control.rtl ? floatingLabel.width * (1 - floatingLabel.scale) : 0)
            y: 0
            width: floatingLabel.width * floatingLabel.scale + 8
            height: 2
            color: frame.color
        }

        Text {
            id: floatingLabel
            text: control.label
            anchors.left: parent.left
            // At rest the label starts where the text does, past a leading icon.
            anchors.leftMargin: control.floated ? 12 : Math.max(12, control.leftPadding)
            y: control.floated ? -height / 2 * scale : (44 - height) / 2
            transformOrigin: control.rtl ? Item.TopRight : Item.TopLeft
            scale: control.floated ? 0.8 : 1
            font: Theme.type.input.font
            color: control.inError ? (Theme.highContrast ? Theme.roles.danger : Theme.scheme.error)
                   : !control.enabled ? Theme.roles.textMuted
                   : control.activeFocus ? control.focusBorderColor : Theme.roles.textSecondary
            Behavior on y { NumberAnimation { duration: Theme.duration } }
            Behavior on anchors.leftMargin { NumberAnimation { duration: Theme.duration } }
            Behavior on scale { NumberAnimation { duration: Theme.duration } }
        }

        Text {
            id: errorLine
            visible: control.inError
            y: 48
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            text: control.errorText
            font: Theme.type.bodySmall.font
            color: Theme.roles.danger
            wrapMode: Text.Wrap
        }
    }
}
