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
                // Each point's mark and its text's key; the texts that name the site take it.
                model: ListModel {
                    ListElement { mark: "\u{1F511}"; textKey: "platformLogin.rationalePassword" }
                    ListElement { mark: "\u{1F36A}"; textKey: "platformLogin.rationaleCookie" }
                    ListElement { mark: "\u2601"; textKey: "platformLogin.rationaleNoUpload" }
                    ListElement { mark: "\u{1F5D1}"; textKey: "platformLogin.rationaleRemove" }
                }
                delegate: RowLayout {
                    id: point
                    required property string mark
                    required property string textKey
                    Layout.fillWidth: true
                    spacing: 10
                    Label {
                        Layout.alignment: Qt.AlignTop
                        text: point.mark
                    }
                    Label {
                        Layout.fillWidth: true
                        text: L10n.tr.named(point.textKey, {platform: dialog.model.properName}) // qmllint disable unqualified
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
