import QtQuick
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The media found on the shown page, each with its Download.
Rectangle {
    id: panel
    objectName: "browser-sniff-panel"
    required property BrowserScreenState browser
    required property BrowserTab tab
    signal closed()
    color: Theme.roles.surface1

    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.roles.outline
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("browser.mediaSniffTitle")
                font.bold: true
            }
            AppIconButton {
                iconName: "close"
                text: L10n.tr.text("common.close")
                onClicked: panel.closed()
            }
        }
        AppText {
            objectName: "browser-sniff-recovering"
            Layout.fillWidth: true
            visible: panel.tab !== null && panel.tab.recovering
            text: L10n.tr.text("browser.mediaSniffRecovering")
            wrapMode: Text.WordWrap
            color: Theme.roles.info
        }
        AppText {
            objectName: "browser-sniff-count"
            Layout.fillWidth: true
            text: panel.tab ? L10n.tr.positional("browser.mediaSniffCount", [panel.tab.media.length]) : ""
            color: Theme.roles.textSecondary
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: panel.tab ? panel.tab.media : []
            // The delegates read this view by id.
            // qmllint disable unqualified
            delegate: Rectangle {
                id: item
                required property browserMediaItem modelData
                required property int index
                objectName: "browser-media-" + item.index
                width: ListView.view.width
                implicitHeight: itemRow.implicitHeight + 16
                radius: 8
                color: Theme.roles.surface2
                RowLayout {
                    id: itemRow
                    anchors.fill: parent
                    anchors.margins: 8
                    AppIcon {
                        name: item.modelData.kindKey === "browser.mediaSniffAudio" ? "music_note"
                            : item.modelData.kindKey === "tiktokDownload.photos" ? "image" : "movie"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        AppText {
                            Layout.fillWidth: true
                            text: item.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                        }
                        AppText {
                            text: L10n.tr.text(item.modelData.kindKey)
                            color: Theme.roles.textMuted
                            font.pixelSize: 12
                        }
                    }
                    AppButton {
                        objectName: "browser-media-download-" + item.index
                        text: L10n.tr.text("browser.mediaSniffDownload")
                        onClicked: panel.browser.downloadMedia(item.index)
                    }
                }
            }
        }
    }
// qmllint enable unqualified
}
