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
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    objectName: "support-failure-name"
                    text: card.failure.name
                    textFormat: Text.PlainText
                    weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    Layout.fillWidth: true
                    objectName: "support-failure-subline"
                    text: card.failure.subline
                    textFormat: Text.PlainText
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            AppIconButton {
                id: dismissButton
                objectName: "support-failure-dismiss"
                Layout.alignment: Qt.AlignTop
                iconName: "close"
                iconSize: 16
                Accessible.name: L10n.tr.text("support.dismissProblem")
                onClicked: card.model.dismiss(card.failure.latestId)
                AppToolTip {
                    visible: dismissButton.hovered
                    text: L10n.tr.text("support.dismissProblem")
                }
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
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 8
            AppButton {
                objectName: "support-failure-browser"
                visible: card.failure.offersBrowser
                text: L10n.tr.text("home.cta.openBrowser")
                onClicked: card.model.openInBrowser(card.failure.latestId)
            }
            AppButton {
                objectName: "support-failure-retry"
                visible: card.failure.offersRetry
                variant: "elevated"
                text: L10n.tr.text("common.retry")
                onClicked: card.model.retry(card.failure.latestId)
            }
            AppButton {
                objectName: "support-failure-settings"
                visible: card.failure.offersSettings
                variant: "outlined"
                text: L10n.tr.text("support.openSettings")
                onClicked: card.model.openRecommendedSettings(card.failure.latestId)
            }
            AppButton {
                objectName: "support-failure-ticket"
                variant: "text"
                text: L10n.tr.text("support.newTicket")
                onClicked: card.model.newTicketAbout(card.failure.latestId)
            }
        }
    }
}
