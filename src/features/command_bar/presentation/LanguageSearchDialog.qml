import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The searchable language picker.
CommandBarDialog {
    id: dialog
    required property LanguagePickerModel model

    objectName: "language-search-dialog"
    maximumWidth: 400
    minimumWidth: Math.min(360, (parent ? parent.width : 400) - 48)
    height: Math.min(560, (parent ? parent.height : 560) - 48)
    padding: 16
    topPadding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: search.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    header: Item {
        implicitHeight: 52
        Text {
            x: 16
            width: parent.width - 64
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.model.title
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.weight: Font.Bold
        }
        AppIconButton {
            objectName: "language-search-close"
            x: parent.width - width - 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 16
            Accessible.name: L10n.tr.text("common.close")
            onClicked: dialog.close()
        }
    }

    contentItem: Column {
        spacing: 8
        Rectangle {
            width: parent.width
            height: 40
            radius: Theme.radius.input
            color: Theme.tone.surfaceLowest
            border.width: search.activeFocus ? 1.5 : 1
            border.color: search.activeFocus ? Theme.roles.focus : Theme.tone.border
            CommandBarIcon {
                id: searchIcon
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 16
            }
            TextInput {
                id: search
                objectName: "language-search-field"
                x: searchIcon.x + searchIcon.width + 8
                width: parent.width - x - 10
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.roles.text
                clip: true
                font.family: Theme.fontFamily
                font.pixelSize: 14
                onTextEdited: dialog.model.query = text
                Text {
                    anchors.fill: parent
                    visible: search.text.length === 0
                    text: L10n.tr.text("navigation.search")
                    color: Theme.roles.textMuted
                    font: search.font
                }
                Keys.onReturnPressed: dialog.model.chooseFirst()
                Keys.onEnterPressed: dialog.model.chooseFirst()
            }
        }
        Text {
            objectName: "language-search-empty"
            visible: dialog.model.entries.length === 0
            text: L10n.tr.text("home.noResultsSubtitle")
            color: Theme.roles.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        ListView {
            id: results
            objectName: "language-search-results"
            width: parent.width
            height: 420
            clip: true
            model: dialog.model.entries
            header: LanguageOption {
                objectName: "language-option-source-default"
                visible: dialog.model.showsDefaultEntry
                height: visible ? 40 : 0
                width: results.width
                icon: "language"
                label: dialog.model.defaultText
                selected: dialog.model.defaultSelected
                onChosen: dialog.model.choose("")
            }
            delegate: LanguageOption {
                required property languagePickerEntry modelData
                objectName: "language-option-" + modelData.code
                width: ListView.view.width
                label: modelData.label
                selected: modelData.selected
                onChosen: dialog.model.choose(modelData.code)
            }
        }
    }

    component LanguageOption: Rectangle {
        id: option
        property string icon
        property string label
        property bool selected: false
        signal chosen

        height: 40
        radius: Theme.radius.input
        color: selected ? Theme.withAlpha(Theme.roles.accent, 0.12) : mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.05) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.checked: selected
        Row {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            CommandBarIcon {
                visible: option.icon.length > 0
                name: option.icon
                size: 16
            }
            Text {
                width: option.width - 60
                text: option.label
                elide: Text.ElideRight
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: option.selected ? Font.Bold : Font.Normal
            }
        }
        CommandBarIcon {
            visible: option.selected
            x: option.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 16
            color: Theme.roles.accent
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: option.chosen()
        }
    }
}
