import QtQuick
import QtQuick.Layouts
import Korvel.CrashSignals
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// After an unclean end: when the application quit, how much work it
// interrupted, and the held crash report to look at and send. Screen
// readers announce it as soon as it shows up.
Rectangle {
    id: banner
    objectName: "session-end-card"
    required property SessionEndBannerModel model
    visible: model.visible
    implicitHeight: visible ? column.implicitHeight + 16 : 0
    radius: Theme.radius.card
    color: Qt.rgba(Theme.roles.info.r, Theme.roles.info.g, Theme.roles.info.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(Theme.roles.info.r, Theme.roles.info.g, Theme.roles.info.b, 0.32)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: model.crashSentence + " " + model.interruptedSentence

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            name: "info"
            color: Theme.roles.info
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 4
            AppText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: banner.model.crashSentence
                wrapMode: Text.Wrap
            }
            AppText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: banner.model.interruptedSentence
                wrapMode: Text.Wrap
            }
            Flow {
                Layout.fillWidth: true
                visible: banner.model.canResume || banner.model.canSendReport
                spacing: 8
                AppButton {
                    objectName: "session-end-resume"
                    visible: banner.model.canResume
                    iconName: "play"
                    text: L10n.tr.text("downloads.resume")
                    fillColor: Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.15)
                    labelColor: Theme.roles.accent
                    onClicked: banner.model.resume()
                }
                AppButton {
                    objectName: "session-end-send-report"
                    visible: banner.model.canSendReport
                    iconName: "outgoing_mail"
                    text: L10n.tr.text("signals.crash.sendReport")
                    fillColor: Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.15)
                    labelColor: Theme.roles.accent
                    onClicked: preview.open()
                }
            }
        }
        AppIconButton {
            objectName: "session-end-dismiss"
            Layout.alignment: Qt.AlignTop
            iconName: "close"
            Accessible.name: L10n.tr.text("common.close")
            onClicked: banner.model.dismiss()
        }
    }

    CrashReportPreview {
        id: preview
        model: banner.model
    }
}
