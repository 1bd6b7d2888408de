import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.SiteSignIn
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Why the application asks for a sign-in, and what it keeps of it.
AppDialog {
    id: dialog
    objectName: "login-rationale-dialog"
    required property LoginRationaleModel model

    closePolicy: Popup.CloseOnEscape
    minimumWidth: 460 + leftPadding + rightPadding
    maximumWidth: minimumWidth

    onClosed: dialog.model.answer(false)

    title: L10n.tr.named("platformLogin.rationaleTitle", {platform: dialog.model.properName})

    // The ids inside only make the content load with the dialog, which it does anyway.
    // qmllint disable deferred-property-id
    contentItem: ScrollView {
        // qmllint enable deferred-property-id
        id: scroller
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: L10n.tr.named("platformLogin.rationaleWhy", {platform: dialog.model.properName})
                wrapMode: Text.Wrap
            }
            Repeater {
                model: [
                    {icon: "\u{1F511}", text: L10n.tr.named("platformLogin.rationalePassword", {platform: dialog.model.properName})},
                    {icon: "\u{1F36A}", text: L10n.tr.named("platformLogin.rationaleCookie", {platform: dialog.model.properName})},
                    {icon: "\u2601", text: L10n.tr.text("platformLogin.rationaleNoUpload")},
                    {icon: "\u{1F5D1}", text: L10n.tr.text("platformLogin.rationaleRemove")}
                ]
                delegate: RowLayout {
                    id: point
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 10
                    Label {
                        Layout.alignment: Qt.AlignTop
                        text: point.modelData.icon
                    }
                    Label {
                        Layout.fillWidth: true
                        text: point.modelData.text
                        color: Theme.roles.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "login-rationale-not-now"
            text: L10n.tr.text("platformLogin.rationaleNotNow")
            flat: true
            onClicked: dialog.model.answer(false)
        }
        Button {
            objectName: "login-rationale-continue"
            text: L10n.tr.named("platformLogin.rationaleContinue", {platform: dialog.model.properName}) + "  \u2197"
            highlighted: true
            onClicked: dialog.model.answer(true)
        }
    }
}
