pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// What to download from one page: mode, quality, format, folder and the
// advanced options. Every choice goes to the model; the view only shows it.
// qmllint disable deferred-property-id
AppDialog {
    id: sheet
    required property QuickDownloadSheetModel model
    readonly property color selectionColor: Theme.highContrast ? Theme.roles.selectedForeground : Theme.roles.accent

    objectName: "quick-download-sheet"
    minimumWidth: Math.min(560, parent ? parent.width - 64 : 560)
    maximumWidth: 760
    height: Math.min(860, implicitHeight, (parent ? parent.height : 900) - 64)
    closePolicy: sheet.model.submitting ? T.Popup.NoAutoClose : (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside)
    onClosed: sheet.model.dismiss()
    // The dialog adds its header after its content, and Tab follows the
    // order of the items: the header goes first, so Tab walks the sheet from
    // the top (close, tabs, the tab's content, then the footer).
    Component.onCompleted: TabOrder.placeBefore(header, contentItem)

    Connections {
        target: sheet.model
        function onFinished() {
            sheet.close();
        }
    }

    header: RowLayout {
        LayoutMirroring.enabled: sheet.model.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 16
        AppCachedImage {
            objectName: "quick-download-source-thumbnail"
            Layout.preferredWidth: 96
            Layout.preferredHeight: 64
            Layout.leftMargin: 24
            Layout.topMargin: 24
            url: sheet.model.thumbnail
            fillMode: Image.PreserveAspectCrop
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 24
            spacing: 2
            AppText {
                text: L10n.tr.text("qualityDialog.title")
                textStyle: Theme.type.titleLarge
            }
            AppText {
                id: sourceTitle
                objectName: "quick-download-source-title"
                Layout.fillWidth: true
                text: sheet.model.mediaTitle
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                HoverHandler { id: titleHover }
                SheetToolTip { target: sourceTitle; shown: titleHover.hovered; text: sheet.model.mediaTitle }
            }
            AppText {
                visible: text.length > 0
                text: sheet.model.platformName
                textFormat: Text.PlainText
                color: Theme.roles.textMuted
            }
            AppText {
                id: sourceUrl
                objectName: "quick-download-source-url"
                Layout.fillWidth: true
                text: sheet.model.url
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.roles.textMuted
                HoverHandler { id: urlHover }
                SheetToolTip { target: sourceUrl; shown: urlHover.hovered; text: sheet.model.url }
            }
        }
        AppIconButton {
            id: closeButton
            objectName: "quick-download-close"
            Layout.rightMargin: 16
            Layout.alignment: Qt.AlignTop
            iconName: "close"
            enabled: !sheet.model.submitting
            SheetToolTip { target: closeButton; shown: closeButton.hovered; text: L10n.tr.text("qualityDialog.cancel") }
            onClicked: sheet.model.cancel()
        }
    }

    contentItem: ColumnLayout {
        LayoutMirroring.enabled: sheet.model.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: ["basic", "advanced"]
                delegate: SheetTapTarget {
                    id: tabTarget
                    required property string modelData
                    objectName: "quick-download-tab-" + modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    exclusive: true
                    selected: sheet.model.tab === modelData
                    label: L10n.tr.text(modelData === "basic" ? "home.downloadOptions.basicTitle"
                                                           : "home.downloadOptions.advancedTitle")
                    onActivated: sheet.model.selectTab(modelData)
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radius.button
                        color: tabTarget.selected ? Theme.roles.selectedBackground : "transparent"
                        AppText {
                            anchors.centerIn: parent
                            text: tabTarget.label
                            color: tabTarget.selected ? sheet.selectionColor : Theme.roles.text
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.roles.border
        }

        Flickable {
            id: scroller
            objectName: "quick-download-content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(contentHeight, tallest)
            readonly property int tallest: 560
            // A margin all round, inside the clip, for the focus borders.
            readonly property int ringRoom: 4
            contentHeight: (sheet.model.tab === "basic" ? basic.implicitHeight : advanced.implicitHeight) + 2 * ringRoom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: AppScrollBar { policy: T.ScrollBar.AlwaysOn }
            NumberAnimation on contentY { id: toTop; to: 0; duration: 240; easing.type: Easing.OutCubic; running: false }
            Connections {
                target: sheet.model
                function onTabChanged() { toTop.restart(); }
            }

            QuickDownloadBasic {
                id: basic
                x: scroller.ringRoom
                y: scroller.ringRoom
                width: scroller.width - 12 - 2 * scroller.ringRoom
                visible: sheet.model.tab === "basic"
                enabled: visible
                model: sheet.model
                selectionColor: sheet.selectionColor
                firstScreenHeight: scroller.tallest
            }
            DeferredPreferencesPanel {
                id: advanced
                x: scroller.ringRoom
                y: scroller.ringRoom
                width: scroller.width - 12 - 2 * scroller.ringRoom
                visible: sheet.model.tab === "advanced"
                enabled: visible
                panelModel: sheet.model.panel
            }
        }
    }

    footer: RowLayout {
        LayoutMirroring.enabled: sheet.model.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 12
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "quick-download-cancel"
            Layout.bottomMargin: 24
            variant: "text"
            text: L10n.tr.text("qualityDialog.cancel")
            enabled: !sheet.model.submitting
            onClicked: sheet.model.cancel()
        }
        AppButton {
            objectName: "quick-download-confirm"
            Layout.bottomMargin: 24
            Layout.rightMargin: 24
            Layout.minimumWidth: 172
            Layout.minimumHeight: 52
            iconName: "download"
            text: L10n.tr.text("qualityDialog.download")
            enabled: sheet.model.canDownload
            onClicked: sheet.model.download()
        }
    }
}
