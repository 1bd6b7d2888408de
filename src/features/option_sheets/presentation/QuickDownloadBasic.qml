pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// The basic tab of the quick download sheet.
ColumnLayout {
    id: basic
    required property QuickDownloadSheetModel model
    property color selectionColor: Theme.roles.accent
    // The tallest the sheet shows of this tab at once: the quality rows
    // that can show in it are built with the sheet.
    property real firstScreenHeight: 560
    readonly property list<quickQualityRowValues> rows: model.qualityRows
    readonly property int rowsAtOnce: Math.ceil(firstScreenHeight / (44 + 2)) // a row and the space below it
    // Shared column widths of the quality rows, measured in the row styles.
    readonly property real titleWidth: widest(rowMetrics, "title")
    readonly property real trailingWidth: widest(rowMetrics, "trailing")

    function widest(metrics, field) {
        let w = 0;
        for (const row of basic.rows)
            w = Math.max(w, metrics.advanceWidth(row[field]));
        return Math.ceil(w);
    }

    spacing: 12
    FontMetrics { id: rowMetrics; font: Theme.type.bodyLarge.font }

    AppText {
        objectName: "quick-download-batch-banner"
        visible: text.length > 0
        Layout.fillWidth: true
        text: basic.model.batchText
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        objectName: "quick-download-subtitle-notice"
        visible: basic.model.mode === "subtitle"
        Layout.fillWidth: true
        AppText { text: L10n.tr.text("configDialog.subtitleOnly"); textStyle: Theme.type.titleSmall }
        AppText {
            Layout.fillWidth: true
            text: basic.model.subtitleNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.roles.textMuted
        }
    }

    RowLayout {
        visible: basic.model.showModeToggle
        spacing: 8
        Repeater {
            model: ["video", "audio"]
            delegate: SheetTapTarget {
                id: segment
                required property string modelData
                objectName: "quick-download-mode-" + modelData
                Layout.preferredWidth: 120
                Layout.preferredHeight: 36
                exclusive: true
                selected: basic.model.mode === modelData
                label: L10n.tr.text("configDialog." + modelData)
                onActivated: basic.model.selectMode(modelData)
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radius.button
                    color: segment.selected ? Theme.roles.selectedBackground : Theme.roles.surface2
                    AppText {
                        anchors.centerIn: parent
                        text: segment.label
                        color: segment.selected ? basic.selectionColor : Theme.roles.text
                    }
                }
            }
        }
    }

    // The rows of the first screen are built with the sheet; the others
    // between frames after it shows.
    ColumnLayout {
        visible: basic.model.mode !== "subtitle"
        Layout.fillWidth: true
        spacing: 2
        Repeater {
            // A count, not the rows: a changed selection updates the rows
            // in place, so the focused row keeps the focus.
            model: Math.min(basic.rows.length, basic.rowsAtOnce)
            delegate: QuickQualityRow {
                required property int index
                row: basic.rows[index]
                selectionColor: basic.selectionColor
                titleWidth: basic.titleWidth
                trailingWidth: basic.trailingWidth
                onActivated: basic.model.selectRow(index)
            }
        }
        DeferredQualityRows {
            rows: basic.rows
            firstIndex: basic.rowsAtOnce
            selectionColor: basic.selectionColor
            titleWidth: basic.titleWidth
            trailingWidth: basic.trailingWidth
            onRowActivated: index => basic.model.selectRow(index)
        }
    }

    RowLayout {
        visible: basic.model.mode !== "subtitle"
        Layout.fillWidth: true
        AppText { Layout.fillWidth: true; text: basic.model.formatLabel }
        AppButton {
            id: formatButton
            objectName: "quick-download-format-menu"
            variant: "outlined"
            text: basic.model.formatValue + "  ▾"
            Accessible.name: basic.model.formatValue
            // The menu is made on the first press, not with the sheet.
            property AppMenu menu: null
            onClicked: {
                if (!menu)
                    menu = Qt.createComponent("FormatMenu.qml").createObject(formatButton, { "sheetModel": basic.model });
                menu.popup(formatButton, 0, formatButton.height);
            }
        }
    }

    Rectangle {
        objectName: "quick-download-device-notice"
        visible: basic.model.mode === "video" && basic.model.deviceNotice.length > 0
        Layout.fillWidth: true
        implicitHeight: noticeRow.implicitHeight + 16
        radius: Theme.radius.card
        color: Theme.roles.surface2
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.margins: 8
            AppText { Layout.fillWidth: true; text: basic.model.deviceNotice; wrapMode: Text.Wrap }
            AppButton {
                objectName: "quick-download-device-h264"
                visible: basic.model.deviceButton.length > 0
                variant: "text"
                text: basic.model.deviceButton
                onClicked: basic.model.toggleDeviceH264()
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        AppIcon {
            name: basic.model.saveFolderFailed ? "warning" : "folder"
            color: basic.model.saveFolderFailed ? Theme.roles.danger : Theme.roles.textMuted
        }
        AppText {
            objectName: "quick-download-save-folder"
            Layout.fillWidth: true
            text: basic.model.saveFolderText
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: basic.model.saveFolderFailed ? 4 : 2
            elide: Text.ElideRight
            color: basic.model.saveFolderFailed ? Theme.roles.danger : Theme.roles.text
        }
        AppButton {
            objectName: "quick-download-change-folder"
            variant: "text"
            text: L10n.tr.text("configDialog.changeFolder")
            onClicked: basic.model.pickSaveFolder()
        }
    }
    AppText {
        objectName: "quick-download-space"
        visible: text.length > 0
        Layout.fillWidth: true
        text: basic.model.spaceText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: basic.model.spaceShort ? Theme.roles.danger : Theme.roles.textMuted
    }

    SheetTapTarget {
        id: remember
        objectName: "quick-download-remember-choice"
        visible: basic.model.showRemember
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        checkable: true
        checked: basic.model.rememberChoice
        label: L10n.tr.text("qualityDialog.rememberChoiceAll")
        onActivated: basic.model.toggleRemember()
        RowLayout {
            anchors.fill: parent
            spacing: 10
            Rectangle {
                width: 18; height: 18; radius: 4
                color: remember.checked ? basic.selectionColor : "transparent"
                border.width: 2
                border.color: remember.checked ? basic.selectionColor : Theme.roles.outline
                AppIcon { anchors.centerIn: parent; visible: remember.checked; name: "check"; size: 14; color: Theme.roles.onAccent }
            }
            AppText { Layout.fillWidth: true; text: remember.label; wrapMode: Text.Wrap }
        }
    }
}
