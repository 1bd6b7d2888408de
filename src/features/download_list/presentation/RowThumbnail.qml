import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.DownloadList

// The row's thumbnail: the image, a shimmer while a pending download has
// none, else the file-kind tile; badges and, for a finished file, a play disc.
Item {
    id: thumb
    // The row's item: a row the list hands to another item never shows the
    // last one's picture.
    required property string identity
    required property string thumbnail
    required property string thumbnailFallback
    required property bool shimmer
    // Cleared while the view keeps the row out of sight.
    property bool shown: true
    required property string fileIcon
    required property color fileTypeColor
    required property real imageOpacity
    required property string platformBadge
    required property string duration
    required property bool canOpen
    required property string openLabel
    required property bool selectionMode
    required property real cornerRadius
    signal open()


    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.roles.surface3
    }
    // The tile and the image reach the thumbnail by id: the linter cannot
    // follow an id into a component, and binding the file's components
    // (ComponentBehavior: Bound) keeps Loader from creating them under Qt 6.4.
    // qmllint disable unqualified
    Component {
        id: tile
        Rectangle {
            radius: 6
            color: Qt.rgba(thumb.fileTypeColor.r, thumb.fileTypeColor.g, thumb.fileTypeColor.b, 0.14)
            MaterialIcon {
                anchors.centerIn: parent
                name: thumb.fileIcon
                size: 32
                color: thumb.fileTypeColor
            }
        }
    }
    ShimmerPlaceholder {
        anchors.fill: parent
        visible: thumb.shimmer
        shown: thumb.shown
    }
    Loader {
        anchors.fill: parent
        visible: !thumb.shimmer
        opacity: thumb.imageOpacity
        sourceComponent: thumb.thumbnail.length > 0 ? image : tile
        Component {
            id: image
            AppCachedImage {
                url: thumb.thumbnail
                identity: thumb.identity
                fallbackUrl: thumb.thumbnailFallback
                fillMode: Image.PreserveAspectFit
                borderRadius: thumb.cornerRadius
                errorView: tile
            }
        }
    }
    // qmllint enable unqualified
    Rectangle {
        objectName: "download_platform_badge"
        visible: thumb.platformBadge.length > 0
        x: 4
        y: 4
        width: 20
        height: 20
        radius: Theme.radius.card
        color: Qt.rgba(0, 0, 0, 0.6)
        // Drawn as on a dark theme: the badge is dark in both.
        PlatformIcon {
            anchors.fill: parent
            anchors.margins: 2
            platform: thumb.platformBadge
            dark: true
        }
    }
    Rectangle {
        visible: thumb.duration.length > 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: durationText.implicitWidth + 8
        height: durationText.implicitHeight + 2
        radius: Theme.radius.card
        color: Qt.rgba(0, 0, 0, 0.85)
        Text {
            id: durationText
            anchors.centerIn: parent
            text: thumb.duration
            color: "white"
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }
    Item {
        id: openTarget
        anchors.fill: parent
        visible: thumb.canOpen && !thumb.selectionMode
        Accessible.role: Accessible.Button
        Accessible.name: thumb.openLabel
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        // Takes the press for itself, so the row under it does not also
        // count it as a tap of its own.
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: thumb.open()
        }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: Qt.rgba(0, 0, 0, hover.hovered ? 0.24 : 0)
            Behavior on color { ColorAnimation { duration: 150 } }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 38
            height: 38
            radius: 19
            color: Qt.rgba(0, 0, 0, 0.72)
            border.color: Qt.rgba(1, 1, 1, 0.78)
            border.width: 1
            opacity: hover.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
            MaterialIcon {
                anchors.centerIn: parent
                name: "play_arrow"
                size: 21
                color: "white"
            }
        }
    }
}
