import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui

// One labelled choice of where a playlist's downloads go: a drop-down over
// the entries ({value, text}) and, while `named`, the name field beneath it.
Column {
    id: section
    required property string sectionId
    required property string label
    required property var entries
    required property string choice
    required property string hint
    property bool named: false
    property string name
    signal chosen(string value)
    signal renamed(string text)

    spacing: 8

    AppText {
        width: parent.width
        text: section.label
        textStyle: Theme.type.titleSmall
    }

    ComboBox {
        id: choices
        objectName: "organization-" + section.sectionId + "-choice"
        width: parent.width
        implicitHeight: 44
        topPadding: 0
        bottomPadding: 0
        model: section.entries
        textRole: "text"
        valueRole: "value"
        currentIndex: Math.max(0, choices.indexOfValue(section.choice))
        font: Theme.type.bodyMedium.font
        palette.text: Theme.roles.text
        palette.buttonText: Theme.roles.text
        palette.window: Theme.roles.surface1
        palette.base: Theme.roles.surface1
        palette.highlight: Theme.roles.selectedBackground
        palette.highlightedText: Theme.roles.selectedForeground
        onActivated: index => {
            const value = choices.valueAt(index);
            if (value !== undefined)
                section.chosen(value);
        }
        contentItem: AppText {
            leftPadding: choices.mirrored ? 36 : 12
            rightPadding: choices.mirrored ? 12 : 36
            text: choices.displayText
            // One line in the middle of the box, without the style's leading.
            lineHeight: 1
            wrapMode: Text.NoWrap
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: AppIcon {
            x: choices.mirrored ? 8 : choices.width - width - 8
            anchors.verticalCenter: choices.verticalCenter
            name: "arrow_drop_down"
            size: 22
        }
        background: Rectangle {
            radius: Theme.radius.input
            color: Theme.roles.surface1
            border.width: choices.activeFocus ? 2 : 1
            border.color: choices.activeFocus ? Theme.roles.focus : Theme.roles.border
        }
    }

    AppTextField {
        id: field
        objectName: "organization-" + section.sectionId + "-name"
        visible: section.named
        width: parent.width
        label: section.hint
        text: section.name
        onTextEdited: section.renamed(field.text)
        onVisibleChanged: {
            if (field.visible)
                field.forceActiveFocus();
        }
    }
}
