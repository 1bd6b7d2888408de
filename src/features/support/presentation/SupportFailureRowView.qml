import QtQuick
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One group of recent failures as a row that opens to show why and what to do.
Item {
    id: row
    required property supportFailureCard failure
    required property SupportScreenModel model
    // Kept by the model under the group's newest failure, so a row stays open
    // or closed while other groups come and go.
    property bool expanded: row.failure.expanded
    readonly property bool actionsInline: row.model.actionsInline(row.width, measure.labelWidths)

    objectName: "support-failure-" + row.failure.latestId
    implicitHeight: column.implicitHeight + 40

    function toggle() {
        row.expanded = !row.expanded
        row.model.setExpanded(row.failure.latestId, row.expanded)
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.tone.border
    }

    // Measures the labels without showing them, wherever the strip stands.
    SupportFailureActions {
        id: measure
        visible: false
        failure: row.failure
        model: row.model
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 20
        anchors.bottomMargin: 20
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            AppIcon {
                name: "error_outline"
                size: 22
                color: "#DC2626"
            }
            SupportFailureTitle {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                failure: row.failure
            }
            SupportFailureActions {
                visible: row.actionsInline
                Layout.leftMargin: 16
                failure: row.failure
                model: row.model
                outlinedOnly: true
            }
            SupportTipButton {
                objectName: "support-failure-expand"
                iconName: row.expanded ? "expand_less" : "expand_more"
                tip: row.expanded ? L10n.tr.text("common.collapse") : L10n.tr.text("common.expand")
                onClicked: row.toggle()
            }
            SupportTipButton {
                objectName: "support-failure-dismiss"
                iconName: "close"
                iconSize: 17
                tip: L10n.tr.text("support.dismissProblem")
                onClicked: row.model.dismiss(row.failure.latestId)
            }
        }
        SupportFailureActions {
            visible: !row.actionsInline
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 38
            failure: row.failure
            model: row.model
            outlinedOnly: true
        }
        Item {
            id: details
            objectName: "support-failure-details"
            Layout.fillWidth: true
            Layout.topMargin: row.expanded ? 12 : 0
            Layout.leftMargin: 38
            Layout.rightMargin: 80
            Layout.preferredHeight: row.expanded ? detailColumn.implicitHeight : 0
            visible: Layout.preferredHeight > 0
            clip: true
            Behavior on Layout.preferredHeight {
                NumberAnimation {
                    duration: 160
                    easing.type: Easing.OutCubic
                }
            }
            ColumnLayout {
                id: detailColumn
                width: details.width
                spacing: 3
                AppText {
                    Layout.fillWidth: true
                    objectName: "support-failure-body"
                    text: row.failure.body
                    textFormat: Text.PlainText
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                    wrapMode: Text.Wrap
                    lineHeight: 1.45
                }
                Repeater {
                    model: row.failure.hints
                    delegate: RowLayout {
                        id: hint
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 8
                        AppIcon {
                            Layout.alignment: Qt.AlignTop
                            name: "lightbulb_outline"
                            size: 16
                            color: Theme.roles.accent
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: hint.modelData
                            textFormat: Text.PlainText
                            textStyle: Theme.type.bodySmall
                            wrapMode: Text.Wrap
                            lineHeight: 1.4
                        }
                    }
                }
            }
        }
    }
}
