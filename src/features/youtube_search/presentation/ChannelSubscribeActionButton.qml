import QtQuick
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The follow button of a channel card and of the channel panel: "Following"
// with a check once followed, a spinner while any follow runs, else the
// brand's filled follow button.
T.Button {
    id: control
    required property bool followed
    required property bool busy
    // The label while not followed.
    property string followText: L10n.tr.text("youtubeSearch.follow")
    property int iconSize: 15
    property int spinnerSize: 15
    // The card's button rings a followed state in the success colour.
    property bool outlineFollowed: true

    readonly property color success: Theme.roles.success
    readonly property color ink: followed ? success : "white"

    enabled: !followed && !busy
    implicitWidth: 118
    implicitHeight: 34
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    Accessible.name: label.text

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6
            AppBusyIndicator {
                visible: control.busy && !control.followed
                width: control.spinnerSize
                height: control.spinnerSize
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                visible: !control.busy || control.followed
                name: control.followed ? "check_circle" : "person_add"
                size: control.iconSize
                color: control.ink
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                text: control.followed ? L10n.tr.text("navigation.following") : control.followText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Black
                color: control.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    // qmllint enable deferred-property-id

    background: Rectangle {
        radius: Math.min(Theme.radius.button, height / 2)
        color: control.followed ? Qt.alpha(control.success, Theme.dark ? 0.22 : 0.14)
             : !control.enabled ? Qt.alpha(Theme.palette.brand, 0.58)
             : control.hovered || control.down ? Theme.palette.brandDark
             : Theme.palette.brand
        border.width: control.followed && control.outlineFollowed ? 1 : 0
        border.color: Qt.alpha(control.success, Theme.dark ? 0.42 : 0.30)
        Behavior on color { ColorAnimation { duration: Theme.duration } }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: control.enabled && (control.hovered || control.down) ? 0.10 : 0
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
