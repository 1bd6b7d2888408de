import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The full-window image viewer: the image, or the carousel's pages, with a
// top bar, the zoom and page controls, a filmstrip and the key hints, which
// fade away when nothing moves.
Rectangle {
    id: screen
    objectName: "image_viewer_screen"
    required property ImageViewerState model

    color: Theme.dark ? Theme.palette.darkBg : Theme.roles.surface1
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onPressed: event => event.accepted = screen.model.handleKey(event.key)

    HoverHandler {
        onPointChanged: screen.model.showChrome()
    }

    ListView {
        id: pages
        objectName: "image_viewer_pages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 300
        // The pages beside the shown one are built and decoded ahead, so
        // the next picture is there when the page turns.
        cacheBuffer: width
        boundsBehavior: Flickable.StopAtBounds
        interactive: screen.model.carousel && screen.model.zoom <= 1
        clip: true
        model: screen.model.count
        currentIndex: screen.model.currentIndex
        onCurrentIndexChanged: screen.model.goTo(currentIndex)

        // qmllint disable unqualified
        delegate: Item {
            id: page
            required property int index
            readonly property bool current: index === screen.model.currentIndex
            width: pages.width
            height: pages.height

            Item {
                id: area
                anchors.fill: parent
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                anchors.topMargin: 52
                anchors.bottomMargin: screen.model.carousel ? 150 : 100
                clip: true
                visible: picture.status !== Image.Error && screen.model.imageExists(page.index)

                Image {
                    id: picture
                    objectName: "image_viewer_image"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    // Decoded at the size it is shown, not at the file's own.
                    sourceSize.width: area.width * Screen.devicePixelRatio
                    sourceSize.height: area.height * Screen.devicePixelRatio
                    source: screen.model.imageUrl(page.index)
                    transform: Matrix4x4 {
                        matrix: page.current ? screen.model.transform : Qt.matrix4x4()
                    }
                }
                TapHandler {
                    onSingleTapped: screen.model.toggleChrome()
                    onDoubleTapped: eventPoint => screen.model.doubleTap(eventPoint.position.x, eventPoint.position.y)
                }
                DragHandler {
                    target: null
                    enabled: screen.model.zoom > 1
                    property point last
                    onActiveChanged: last = centroid.position
                    onCentroidChanged: {
                        if (!active)
                            return
                        screen.model.pan(centroid.position.x - last.x, centroid.position.y - last.y)
                        last = centroid.position
                    }
                }
                WheelHandler {
                    onWheel: event => event.angleDelta.y > 0 ? screen.model.zoomIn() : screen.model.zoomOut()
                }
            }

            // A missing or broken image: its name and the way to its folder.
            Column {
                objectName: "image_viewer_error"
                anchors.centerIn: parent
                spacing: 0
                visible: !area.visible
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "broken_image"
                    size: 64
                    color: Theme.roles.text
                    opacity: 0.25
                }
                Item { width: 1; height: 16 }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: L10n.tr.text("player.imageLoadFailed")
                }
                Item { width: 1; height: 8 }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: screen.model.imageFileName(page.index)
                    font.weight: Font.Light
                    color: Theme.roles.textSecondary
                }
                Item { width: 1; height: 16 }
                AppButton {
                    objectName: "image_viewer_show_in_folder"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "text"
                    iconName: "folder"
                    text: L10n.tr.text("libraryExplorer.showInFolder")
                    onClicked: screen.model.showInFolder(page.index)
                }
            }
        }
    }

    // qmllint enable unqualified

    // The top bar: close, the name, reset zoom and the image's details.
    Rectangle {
        objectName: "image_viewer_top_bar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        opacity: screen.model.chromeVisible ? 1 : 0
        enabled: screen.model.chromeVisible
        Behavior on opacity { NumberAnimation { duration: 300 } }
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.alpha(Theme.dark ? Theme.palette.darkBg : "white", 0.85) }
            GradientStop { position: 1; color: "transparent" }
        }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 146
            spacing: 4
            AppIconButton {
                objectName: "image_viewer_close_button"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                text: L10n.tr.text("common.close")
                onClicked: screen.model.close()
            }
            AppText {
                objectName: "image_viewer_title"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 3 * 44
                text: screen.model.fileName
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppIconButton {
                anchors.verticalCenter: parent.verticalCenter
                iconName: "restart_alt"
                iconSize: 18
                text: L10n.tr.text("player.resetZoom")
                onClicked: screen.model.resetZoom()
            }
            AppIconButton {
                objectName: "image_viewer_info_button"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "info"
                iconSize: 18
                text: L10n.tr.text("player.imageInfo")
                onClicked: info.open()
            }
        }
    }

    // The zoom and page controls, the filmstrip and the key hints.
    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        spacing: 8
        opacity: screen.model.chromeVisible ? 1 : 0
        enabled: screen.model.chromeVisible
        Behavior on opacity { NumberAnimation { duration: 300 } }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: controls.implicitWidth + 16
            height: 48
            radius: height / 2
            color: Qt.alpha(Theme.roles.surface2, 0.9)
            Row {
                id: controls
                anchors.centerIn: parent
                spacing: 4
                AppIconButton {
                    objectName: "image_viewer_previous"
                    visible: screen.model.carousel
                    enabled: screen.model.currentIndex > 0
                    iconName: "chevron_left"
                    iconSize: 22
                    text: L10n.tr.text("player.previous")
                    onClicked: screen.model.goTo(screen.model.currentIndex - 1)
                }
                AppIconButton {
                    objectName: "image_viewer_zoom_out"
                    iconName: "remove"
                    iconSize: 22
                    text: L10n.tr.text("player.zoomOut")
                    onClicked: screen.model.zoomOut()
                }
                AppIconButton {
                    visible: !screen.model.carousel
                    iconName: "open_in_full"
                    iconSize: 22
                    text: L10n.tr.text("player.fitToScreen")
                    onClicked: screen.model.resetZoom()
                }
                Rectangle {
                    visible: screen.model.carousel
                    anchors.verticalCenter: parent.verticalCenter
                    width: counter.implicitWidth + 20
                    height: 28
                    radius: 14
                    color: Qt.alpha(Theme.palette.brand, 0.18)
                    AppText {
                        id: counter
                        objectName: "image_viewer_counter"
                        anchors.centerIn: parent
                        text: (screen.model.currentIndex + 1) + " / " + screen.model.count
                    }
                }
                AppIconButton {
                    objectName: "image_viewer_zoom_in"
                    iconName: "add"
                    iconSize: 22
                    text: L10n.tr.text("player.zoomIn")
                    onClicked: screen.model.zoomIn()
                }
                AppIconButton {
                    objectName: "image_viewer_next"
                    visible: screen.model.carousel
                    enabled: screen.model.currentIndex < screen.model.count - 1
                    iconName: "chevron_right"
                    iconSize: 22
                    text: L10n.tr.text("player.next")
                    onClicked: screen.model.goTo(screen.model.currentIndex + 1)
                }
            }
        }

        ListView {
            id: strip
            objectName: "image_viewer_filmstrip"
            visible: screen.model.carousel
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, contentWidth)
            height: 56
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: 24
            rightMargin: 24
            model: screen.model.carousel ? screen.model.count : 0
            currentIndex: screen.model.currentIndex
            highlightMoveDuration: 300
            highlightRangeMode: ListView.ApplyRange
            preferredHighlightBegin: width / 2 - 28
            preferredHighlightEnd: width / 2 + 28
            // qmllint disable unqualified
            delegate: Rectangle {
                id: thumb
                required property int index
                readonly property bool current: index === screen.model.currentIndex
                width: 56
                height: 56
                radius: Theme.radius.card
                color: Theme.roles.surface2
                opacity: current ? 1 : 0.8
                border.width: current ? 2 : 0
                border.color: Theme.roles.accent
                Behavior on opacity { NumberAnimation { duration: 200 } }
                clip: true
                Image {
                    anchors.fill: parent
                    anchors.margins: thumb.border.width
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 112
                    source: screen.model.imageUrl(thumb.index)
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: !screen.model.imageExists(thumb.index)
                    name: "image"
                    size: 20
                    color: Theme.roles.text
                    opacity: 0.25
                }
                TapHandler {
                    onTapped: screen.model.goTo(thumb.index)
                }
            }
        }

        // qmllint enable unqualified
        AppText {
            objectName: "image_viewer_hints"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.tr.text(screen.model.hintKey)
            font.pixelSize: 12
            color: Theme.roles.textSecondary
        }
    }

    // The current image's details.
    Popup {
        id: info
        objectName: "image_viewer_info"
        anchors.centerIn: parent
        width: Math.min(400, screen.width - 48)
        padding: 24
        modal: true
        background: Rectangle {
            radius: Theme.radius.card
            color: Theme.roles.surface2
        }
        contentItem: Column {
            spacing: 12
            AppText {
                text: L10n.tr.text("player.imageInformation")
                font.weight: Font.DemiBold
                bottomPadding: 8 - halfLeading
            }
            // qmllint disable unqualified
            Repeater {
                model: info.opened ? screen.model.imageInfo() : []
                delegate: Row {
                    required property playerInfoRow modelData
                    spacing: 8
                    AppText {
                        width: 90
                        text: parent.modelData.label
                        color: Theme.roles.textSecondary
                    }
                    AppText {
                        width: info.availableWidth - 98
                        text: parent.modelData.value
                        wrapMode: Text.Wrap
                    }
                }
            }
            AppButton {
                anchors.right: parent.right
                variant: "text"
                text: L10n.tr.text("common.close")
                onClicked: info.close()
            }
        }
    }
}
