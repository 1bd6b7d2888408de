import QtQuick
import Korvel.Theme
import Korvel.Ui.Core

// A thumbnail from a web address or a local file, decoded at no more than
// the device pixels it is shown at: a shimmer while it loads, the image
// in its box, and a fallback when there is nothing to show
// (a second address tried once, the caller's `errorView`, or a neutral tile).
Item {
    id: view
    property string url
    property string fallbackUrl
    property int fillMode: Image.PreserveAspectCrop
    property color backgroundColor: "transparent"
    property real borderRadius: Theme.radius.card
    property Component errorView: null
    // The second try does not try a third address.
    property bool tryFallback: true

    readonly property string trimmedFallback: fallbackUrl.trim()
    readonly property bool local: CachedImageRules.isLocalPath(url)
    readonly property real ratio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    readonly property bool failed: url.length === 0 || image.status === Image.Error
    readonly property bool useFallbackAddress: failed && tryFallback && trimmedFallback.length > 0
                                               && trimmedFallback !== url

    // Emitted whenever the image's loading state moves on.
    signal statusChanged()

    implicitWidth: 160
    implicitHeight: 90

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: view.borderRadius
        color: view.backgroundColor
        visible: !view.failed

        Image {
            id: image
            anchors.fill: parent
            source: CachedImageRules.sourceUrl(view.url)
            sourceSize: CachedImageRules.decodeSize(view.width, view.height, view.ratio, view.local)
            fillMode: view.fillMode
            asynchronous: true
            cache: true
            smooth: true
            onStatusChanged: view.statusChanged()
        }

        ShimmerPlaceholder {
            anchors.fill: parent
            visible: image.status === Image.Loading
        }
    }

    Loader {
        id: fallback
        anchors.fill: parent
        active: view.failed
        sourceComponent: view.useFallbackAddress ? null : view.errorView ?? defaultTile
        // The second address is this same view without a fallback of its own;
        // a file cannot hold an instance of itself, so it is loaded by URL.
        onActiveChanged: showFallbackAddress()
        function showFallbackAddress() {
            if (active && view.useFallbackAddress) {
                setSource(Qt.resolvedUrl("AppCachedImage.qml"), {
                    "url": view.trimmedFallback,
                    "tryFallback": false,
                    "fillMode": view.fillMode,
                    "backgroundColor": view.backgroundColor,
                    "borderRadius": view.borderRadius,
                    "errorView": view.errorView
                });
            }
        }
        Component.onCompleted: showFallbackAddress()
    }

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    Component {
        id: defaultTile
        Rectangle {
            radius: view.borderRadius
            color: Theme.scheme.surfaceContainerHighest
            AppIcon {
                anchors.centerIn: parent
                name: "image_off"
                size: Math.max(8, 0.3 * view.width)
                color: Theme.scheme.onSurfaceVariant
            }
        }
    }
    // qmllint enable unqualified
}
