import QtQuick
import Korvel.Theme
import Korvel.Ui.Core

// A thumbnail from a web address or a local file, decoded at no more than
// the device pixels it is shown at: a shimmer while it loads, the image
// clipped to rounded corners, and a fallback when there is nothing to show
// (a second address tried once, the caller's `errorView`, or a neutral tile).
// The fallback comes without this view's background and clip.
Item {
    id: view
    property string url
    // What the picture is of (a list row's item): a new identity never shows
    // the last one's picture, a new address of the same one keeps it until
    // the new picture is ready.
    property string identity
    property string fallbackUrl
    property int fillMode: Image.PreserveAspectCrop
    property color backgroundColor: "transparent"
    property real borderRadius: Theme.radius.card
    property Component errorView: null
    // The second try does not try a third address.
    property bool tryFallback: true
    // A size to decode at whatever the view's size, as a pane that grows and
    // shrinks with the window asks; empty: the shown size.
    property size decodeAt: Qt.size(0, 0)

    readonly property string trimmedFallback: fallbackUrl.trim()
    readonly property bool local: CachedImageRules.isLocalPath(url)
    readonly property real ratio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    readonly property alias status: surface.status
    readonly property bool failed: url.length === 0 || surface.status === CachedImageSurface.Error
    readonly property bool useFallbackAddress: failed && tryFallback && trimmedFallback.length > 0
                                               && trimmedFallback !== url

    implicitWidth: 160
    implicitHeight: 90

    CachedImageSurface {
        id: surface
        objectName: "cached-image-surface"
        anchors.fill: parent
        visible: !view.failed
        url: view.url
        identity: view.identity
        decodeSize: view.decodeAt.width > 0 && view.decodeAt.height > 0
                    ? view.decodeAt
                    : CachedImageRules.decodeSize(view.width, view.height, view.ratio, view.local)
        fillMode: view.fillMode
        radius: view.borderRadius
        backgroundColor: view.backgroundColor
    }

    ShimmerPlaceholder {
        anchors.fill: parent
        visible: surface.status === CachedImageSurface.Loading && !surface.hasImage
    }

    Loader {
        anchors.fill: parent
        active: view.failed
        sourceComponent: view.useFallbackAddress ? secondAddress : view.errorView ? view.errorView : defaultTile
    }

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    Component {
        id: secondAddress
        // The second address is this same view without a fallback of its own;
        // a file cannot hold an instance of itself, so it is loaded by URL.
        // Its address and identity stay bound: a list may hand this view to
        // another row while the second address shows.
        Loader {
            Component.onCompleted: setSource(Qt.resolvedUrl("AppCachedImage.qml"), {
                "url": Qt.binding(() => view.trimmedFallback),
                "identity": Qt.binding(() => view.identity),
                "tryFallback": false,
                "decodeAt": view.decodeAt,
                "fillMode": view.fillMode,
                "backgroundColor": view.backgroundColor,
                "borderRadius": view.borderRadius,
                "errorView": view.errorView
            })
        }
    }
    Component {
        id: defaultTile
        Rectangle {
            objectName: "cached-image-tile"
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
