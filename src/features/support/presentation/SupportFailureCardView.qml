import QtQuick
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One group of recent failures: what went wrong, why, and what to do.
Rectangle {
    id: card
    required property supportFailureCard failure
    required property SupportScreenModel model

    objectName: "support-failure-" + card.failure.latestId
    implicitHeight: column.implicitHeight + 32
    radius: Theme.radius.card
    color: Theme.roles.surface2
    border.width: 1
    border.color: Theme.dark ? Theme.palette.homeDarkBorderStrong : Qt.alpha(Theme.roles.border, 0.78)
    clip: true

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                Layout.alignment: Qt.AlignTop
                name: "error_outline"
                size: 19
                color: "#DC2626"
            }
            SupportFailureTitle {
                Layout.fillWidth: true
                failure: card.failure
            }
            SupportTipButton {
                objectName: "support-failure-dismiss"
                Layout.alignment: Qt.AlignTop
                iconName: "close"
                iconSize: 16
                tip: L10n.tr.text("support.dismissProblem")
                onClicked: card.model.dismiss(card.failure.latestId)
            }
        }
        AppText {
            Layout.fillWidth: true
            Layout.topMargin: 8
            objectName: "support-failure-body"
            text: card.failure.body
            textFormat: Text.PlainText
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
            lineHeight: 1.5
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: card.failure.hints.length > 0 ? 8 : 0
            spacing: 2
            visible: card.failure.hints.length > 0
            Repeater {
                model: card.failure.hints
                delegate: RowLayout {
                    id: hint
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 7
                        width: 4
                        height: 4
                        radius: 2
                        color: Theme.tone.metaText
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: hint.modelData
                        textFormat: Text.PlainText
                        textStyle: Theme.type.bodySmall
                        wrapMode: Text.Wrap
                        lineHeight: 1.45
                    }
                }
            }
        }
        SupportFailureActions {
            Layout.fillWidth: true
            Layout.topMargin: 12
            failure: card.failure
            model: card.model
        }
    }
}
