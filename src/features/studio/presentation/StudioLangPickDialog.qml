pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Picks a subtitle language by any of its names or codes; starts afresh each time.
AppDialog {
    id: dialog
    objectName: "studio-lang-picker"
    required property StudioScreenController studio
    property string current
    property string query
    readonly property var rows: studio.subLanguages(query)
    signal picked(string key)
    maximumWidth: 468
    title: L10n.tr.text("studio.subtitles.pickLanguage")

    function ask(code) {
        current = code
        search.text = ""
        query = ""
        open()
    }

    // qmllint disable deferred-property-id
    contentItem: Item {
      implicitWidth: 420
      implicitHeight: 420
      Column {
        anchors.fill: parent
        spacing: 8
        AppTextField {
            id: search
            objectName: "studio-lang-search"
            width: parent.width
            label: L10n.tr.text("studio.subtitles.searchLanguages")
            onTextChanged: dialog.query = text
        }
        ListView {
            id: list
            objectName: "studio-lang-list"
            visible: dialog.rows.length > 0
            width: parent.width
            height: 420 - search.height - 8
            clip: true
            model: dialog.rows
            ScrollBar.vertical: AppScrollBar {}
            delegate: ItemDelegate {
                id: entry
                required property studioLangRow modelData
                readonly property bool isCurrent: modelData.key === dialog.current
                width: list.width
                height: 46
                background: Rectangle {
                    color: entry.isCurrent ? Theme.withAlpha(Theme.roles.accent, 0.1)
                         : entry.hovered ? Theme.tone.surface2 : "transparent"
                    radius: 8
                }
                contentItem: Row {
                    spacing: 8
                    Item {
                        width: 22
                        height: parent.height
                        AppIcon {
                            anchors.centerIn: parent
                            visible: entry.isCurrent
                            name: "check"
                            size: 17
                            color: Theme.roles.accent
                        }
                    }
                    Column {
                        width: parent.width - 22 - 16 - keyText.width
                        anchors.verticalCenter: parent.verticalCenter
                        AppText {
                            width: parent.width
                            elide: Text.ElideRight
                            text: entry.modelData.label
                            weight: Font.Medium
                        }
                        AppText {
                            visible: entry.modelData.native.length > 0
                            width: parent.width
                            elide: Text.ElideRight
                            text: entry.modelData.native
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                        }
                    }
                    AppText {
                        id: keyText
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.key
                        color: Theme.roles.textMuted
                    }
                }
                onClicked: {
                    dialog.picked(modelData.key)
                    dialog.close()
                }
            }
        }
        AppText {
            visible: dialog.rows.length === 0
            width: parent.width
            topPadding: 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr.named("studio.subtitles.noLanguageMatch", {query: dialog.query})
            color: Theme.roles.textMuted
        }
      }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 12
        AppButton {
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    onOpened: search.forceActiveFocus()
    // qmllint enable deferred-property-id
}
