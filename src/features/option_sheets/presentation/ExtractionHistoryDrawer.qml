pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// The extraction and clipboard history drawer: the links recently copied or
// analysed, newest first. A row opens its link; each row downloads or asks
// for options; ticked rows download together.
Rectangle {
    id: drawer
    objectName: "extraction-history-drawer"
    required property ExtractionHistoryDrawerModel model

    color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.roles.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.leftMargin: 20
            spacing: 8
            AppText {
                Layout.fillWidth: true
                text: drawer.model.selectedCount > 0
                      ? L10n.tr.named("extractionHistory.selectedCount", {count: drawer.model.selectedCount})
                      : L10n.tr.text("home.clipboardRadar")
                textStyle: Theme.type.titleMedium
                weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppButton {
                objectName: "extraction-history-download-selected"
                visible: drawer.model.selectedCount > 0
                iconName: "download"
                text: L10n.tr.text("extractionHistory.downloadSelected")
                onClicked: drawer.model.downloadSelected()
            }
            AppIconButton {
                id: closeButton
                objectName: "history-drawer-close"
                iconName: "close"
                text: L10n.tr.text("extractionHistory.closeTooltip")
                AppToolTip {
                    visible: closeButton.hovered
                    text: closeButton.text
                }
                onClicked: drawer.model.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.tone.border
        }

        AppStateView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: drawer.model.count === 0
            objectName: "extraction-history-empty"
            iconName: "history"
            title: L10n.tr.text("extractionHistory.empty")
            message: L10n.tr.text("extractionHistory.emptySubtitle")
        }

        ListView {
            id: entries
            objectName: "extraction-history-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: drawer.model.count > 0
            clip: true
            model: drawer.model
            T.ScrollBar.vertical: AppScrollBar {}
            delegate: Item {
                id: row
                required property int index
                required property string title
                required property string subtitle
                required property string thumbnail
                required property bool selected
                objectName: "extraction-history-row-" + index
                width: ListView.view.width
                height: 68

                Rectangle {
                    anchors.fill: parent
                    color: Theme.roles.utilityAction
                    opacity: row.selected ? 0.1 : rowTap.hovered ? 0.05 : 0
                }
                HoverHandler {
                    id: rowTap
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: drawer.model.activate(row.index)
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 10
                    AppCheckBox {
                        objectName: "extraction-history-select-" + row.index
                        Layout.preferredWidth: 24
                        checked: row.selected
                        Accessible.name: L10n.tr.text("extractionHistory.selectItem")
                        onClicked: drawer.model.toggleSelected(row.index)
                    }
                    AppCachedImage {
                        Layout.preferredWidth: 80
                        Layout.preferredHeight: 45
                        url: row.thumbnail
                        borderRadius: 6
                        backgroundColor: Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: row.title
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: row.subtitle
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    AppIconButton {
                        id: downloadButton
                        objectName: "extraction-history-download-" + row.index
                        iconName: "download"
                        text: L10n.tr.text("common.download")
                        AppToolTip {
                            visible: downloadButton.hovered
                            text: downloadButton.text
                        }
                        onClicked: drawer.model.download(row.index)
                    }
                    AppIconButton {
                        id: optionsButton
                        objectName: "extraction-history-options-" + row.index
                        iconName: "tune"
                        text: L10n.tr.text("common.more")
                        AppToolTip {
                            visible: optionsButton.hovered
                            text: optionsButton.text
                        }
                        onClicked: drawer.model.showOptions(row.index)
                    }
                }
            }
        }
    }
}
