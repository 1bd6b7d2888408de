import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

T.Slider {
    id: control
    implicitWidth: 200
    implicitHeight: 32
    leftPadding: 10
    rightPadding: 10
    // The filled part of the track and the thumb.
    property color activeColor: enabled || Theme.highContrast ? Theme.roles.utilityAction : Theme.roles.textMuted
    property real trackHeight: 4
    // The halo drawn around the thumb while it is hovered, pressed or focused.
    property real overlayRadius: 18
    // Shown in a bubble over the thumb while it is dragged; none when empty.
    property string thumbLabel

    background: Item {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: control.trackHeight
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.highContrast ? Theme.roles.outline : Theme.tone.border
        }
        Rectangle {
            x: control.mirrored ? parent.width - width : 0
            width: control.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: control.activeColor
        }
    }

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width) + (control.mirrored ? 0 : 0)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 16
        height: 16
        radius: 8
        color: control.activeColor

        Rectangle {
            anchors.centerIn: parent
            width: control.overlayRadius * 2
            height: control.overlayRadius * 2
            radius: control.overlayRadius
            z: -1
            color: control.activeColor
            opacity: control.pressed || control.visualFocus ? (Theme.highContrast ? 0.5 : 0.12) : control.hovered ? 0.08 : 0
        }

        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            ringRadius: 8
        }

        Rectangle {
            objectName: "slider_thumb_label"
            visible: control.pressed && control.thumbLabel.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 8
            width: thumbText.implicitWidth + 16
            height: thumbText.implicitHeight + 8
            radius: height / 2
            color: control.activeColor
            Text {
                id: thumbText
                anchors.centerIn: parent
                text: control.thumbLabel
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelMedium.font.pixelSize
                color: Theme.roles.onAccent
            }
        }
    }

    // qmllint enable deferred-property-id

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
