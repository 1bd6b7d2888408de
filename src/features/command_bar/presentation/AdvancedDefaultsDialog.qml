import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The full editor of one download configuration, with its summary.
CommandBarDialog {
    id: dialog
    required property AdvancedDefaultsModel model
    readonly property advancedDefaultsForm form: model.form
    function t(key) {
        return L10n.tr.text(key.indexOf(".") >= 0 ? key : "home.advancedDefaults." + key);
    }

    objectName: "advanced-download-defaults-dialog"
    maximumWidth: Math.min(1120, (parent ? parent.width : 1120) - 48)
    minimumWidth: Math.min(360, maximumWidth)
    width: maximumWidth
    height: Math.min(820, (parent ? parent.height : 820) - 48)
    padding: 0
    topPadding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()
    Component.onCompleted: dialog.model.setContext(dialog.contentItem)

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    header: Item {
        implicitHeight: 60
        CommandBarIcon {
            id: gear
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            name: "settings"
            size: 20
        }
        Text {
            x: gear.x + gear.width + 10
            width: parent.width - x - 60
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.text("home.downloadOptions.advancedTitle")
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        AppIconButton {
            objectName: "advanced-defaults-close"
            x: parent.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 16
            Accessible.name: L10n.tr.text("common.close")
            onClicked: dialog.close()
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.tone.border }
    }

    contentItem: Item {
        id: body
        readonly property bool wide: width >= 760

        Flickable {
            id: formScroll
            objectName: body.wide ? "advanced-defaults-form-scroll" : "advanced-defaults-narrow-scroll"
            width: body.wide ? body.width - 301 : body.width
            height: body.height
            contentHeight: column.height + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: AppScrollBar {}
            Column {
                id: column
                x: 16
                y: 16
                width: formScroll.width - 32
                spacing: 0
                DefaultsForm {
                    width: parent.width
                    model: dialog.model
                    form: dialog.form
                }
                Item { width: 1; height: body.wide ? 0 : 16 }
                Loader {
                    width: parent.width
                    active: !body.wide
                    visible: active
                    sourceComponent: summaryPanel
                }
            }
        }
        Rectangle {
            visible: body.wide
            x: formScroll.width
            width: 1
            height: body.height
            color: Theme.tone.border
        }
        Loader {
            x: body.width - 300
            width: 300
            height: body.height
            active: body.wide
            visible: active
            sourceComponent: summaryPanel
        }
    }

    Component {
        id: summaryPanel
        Item {
            id: panel
            objectName: "advanced-defaults-summary"
            implicitHeight: summaryColumn.height + buttons.height + 48
            Column {
                id: summaryColumn
                x: 16
                y: 16
                width: panel.width - 32
                spacing: 4
                Text {
                    text: dialog.t("summary")
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    text: dialog.t("defaultsScope")
                    wrapMode: Text.Wrap
                    color: Theme.roles.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    bottomPadding: 12
                }
                Repeater {
                    model: dialog.model.summary
                    delegate: Item {
                        id: summaryRow
                        required property advancedDefaultsSummaryLine modelData
                        width: summaryColumn.width
                        height: Math.max(labelColumn.implicitHeight, valueText.implicitHeight) + 12
                        Row {
                            id: labelColumn
                            objectName: "advanced-defaults-summary-label-column"
                            width: (summaryRow.width - 12) * 5 / 11
                            spacing: 8
                            CommandBarIcon { name: summaryRow.modelData.icon; size: 17 }
                            Text {
                                width: parent.width - 25
                                text: summaryRow.modelData.label
                                wrapMode: Text.Wrap
                                color: Theme.roles.textSecondary
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                            }
                        }
                        Text {
                            id: valueText
                            objectName: "advanced-defaults-summary-value-column"
                            x: labelColumn.width + 12
                            width: (summaryRow.width - 12) * 6 / 11
                            horizontalAlignment: Text.AlignRight
                            text: summaryRow.modelData.value
                            wrapMode: Text.Wrap
                            color: Theme.roles.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.Bold
                        }
                    }
                }
            }
            Row {
                id: buttons
                x: 16
                y: panel.height > panel.implicitHeight ? panel.height - height - 16 : summaryColumn.y + summaryColumn.height + 16
                width: panel.width - 32
                spacing: 8
                AppButton {
                    objectName: "advanced-defaults-cancel"
                    width: (buttons.width - 8) / 3
                    height: 46
                    variant: "outlined"
                    text: L10n.tr.text("common.cancel")
                    onClicked: dialog.close()
                }
                AppButton {
                    objectName: "advanced-defaults-done"
                    width: (buttons.width - 8) * 2 / 3
                    height: 46
                    iconName: "check"
                    text: dialog.t("done")
                    onClicked: dialog.model.done()
                }
            }
        }
    }
}
