import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The URL field with its platform badge, clipboard spinner and clear button
// or paste pill; the clipboard video preview card takes its place while the
// field holds the previewed URL.
Item {
    id: root
    required property CommandBarHeaderModel model
    property real glow: 0
    property color neutralBorder: Theme.roles.border
    property real autoPaste: 0
    property real shake: 0
    readonly property real textScale: model.textScale
    readonly property alias field: field

    Connections {
        target: root.model
        function onInputAttentionRequested() {
            field.forceActiveFocus();
            shakeAnimation.restart();
        }
        function onAutoPasteAnimationRequested() {
            autoPasteAnimation.restart();
        }
        function onFocusFieldRequested(focused) {
            if (focused)
                field.forceActiveFocus();
            else
                field.focus = false;
        }
    }

    SequentialAnimation {
        id: autoPasteAnimation
        NumberAnimation { target: root; property: "autoPaste"; from: 0; to: 1; duration: 600; easing.type: Easing.InOutQuad }
        PauseAnimation { duration: 400 }
        NumberAnimation { target: root; property: "autoPaste"; to: 0; duration: 600; easing.type: Easing.InOutQuad }
        ScriptAction { script: root.model.finishAutoPasteAnimation() }
    }

    SequentialAnimation {
        id: shakeAnimation
        NumberAnimation { target: root; property: "shake"; from: 0; to: -5; duration: 40; easing.type: Easing.OutCubic }
        NumberAnimation { target: root; property: "shake"; to: 5; duration: 80; easing.type: Easing.InOutCubic }
        NumberAnimation { target: root; property: "shake"; to: -3; duration: 80; easing.type: Easing.InOutCubic }
        NumberAnimation { target: root; property: "shake"; to: 0; duration: 40; easing.type: Easing.OutCubic }
    }

    ClipboardVideoPreview {
        anchors.fill: parent
        visible: root.model.showsPreviewCard
        card: root.model.previewCard
        textScale: root.textScale
        onCleared: root.model.clearInput()
    }

    Rectangle {
        id: box
        objectName: "home-url-input-box"
        visible: !root.model.showsPreviewCard
        width: parent.width
        height: parent.height
        x: root.shake
        radius: Theme.radius.input
        readonly property bool focusLook: field.activeFocus && !root.model.isBusy && root.autoPaste === 0
        readonly property color busyFill: Theme.withAlpha(Theme.roles.accent, Theme.dark ? 0.12 : 0.06)
        color: root.model.isBusy && root.autoPaste === 0 ? Qt.tint(Theme.tone.surfaceLowest, Theme.withAlpha(busyFill, busyFill.a * root.glow))
                                                         : Theme.tone.surfaceLowest
        border.width: root.autoPaste > 0 ? 1.5 : focusLook ? 1.25 : root.model.isBusy ? 1 + 0.5 * root.glow : 1
        border.color: root.autoPaste > 0 ? Theme.withAlpha(Theme.roles.accent, root.autoPaste)
                      : focusLook ? Theme.withAlpha(Theme.roles.accent, 0.7)
                      : root.model.isBusy ? Theme.withAlpha(Theme.roles.accent, 0.25 + 0.45 * root.glow)
                      : root.neutralBorder

        CommandBarIcon {
            id: badge
            objectName: "home-url-badge"
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: root.model.badgePlatform.length > 0 ? root.model.badgePlatform : "link"
            size: 20 * root.textScale
            color: root.model.isBusy ? Qt.tint(Theme.roles.textSecondary, Theme.withAlpha(Theme.roles.accent, 0.6 * root.glow))
                                     : Theme.roles.textSecondary
        }

        TextInput {
            id: field
            objectName: "home-url-field"
            x: badge.x + badge.width + 10
            width: trailing.x - x - 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.urlText
            color: Theme.roles.text
            clip: true
            selectionColor: Theme.withAlpha(Theme.roles.accent, 0.35)
            selectedTextColor: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 15 * root.textScale
            verticalAlignment: TextInput.AlignVCenter
            EnterKey.type: Qt.EnterKeyDone
            Accessible.name: L10n.tr.text("home.urlLabel")
            onTextEdited: root.model.urlText = text
            onCursorPositionChanged: root.model.noteFieldEdit()
            onActiveFocusChanged: root.model.fieldFocused = activeFocus
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: field.text.length === 0 && field.preeditText.length === 0
                text: L10n.tr.text("home.urlHint")
                color: Theme.roles.textMuted
                elide: Text.ElideRight
                font: field.font
            }
            Keys.onPressed: event => {
                if (root.model.handleSuggestionKey(event.key)) {
                    event.accepted = true;
                    return;
                }
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    root.model.submitField();
                    event.accepted = true;
                }
            }
        }

        Item {
            id: trailing
            width: 36 + spinnerSlot.width
            height: 36
            x: parent.width - width - 10
            anchors.verticalCenter: parent.verticalCenter

            Item {
                id: spinnerSlot
                width: root.model.showsClipboardSpinner ? 26 : 0
                height: parent.height
                AppBusyIndicator {
                    objectName: "home-clipboard-preview-loading"
                    visible: root.model.showsClipboardSpinner
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    strokeWidth: 2
                }
            }

            AppIconButton {
                id: clearButton
                objectName: "home-url-clear"
                visible: root.model.showsClearButton
                x: spinnerSlot.width
                width: 36
                height: 36
                iconName: "close"
                iconSize: 16
                Accessible.name: L10n.tr.text("home.clear")
                onClicked: root.model.clearInput()
                AppToolTip {
                    visible: clearButton.hovered
                    text: L10n.tr.text("home.clear")
                }
            }

            Rectangle {
                id: pastePill
                objectName: "home-paste-pill"
                visible: !root.model.showsClearButton
                x: spinnerSlot.width
                width: 36
                height: 36
                radius: Theme.radius.button
                activeFocusOnTab: true
                readonly property bool hovered: pillMouse.containsMouse
                readonly property bool focusHighlighted: activeFocus && FocusVisible.value
                color: hovered ? Theme.withAlpha(Theme.roles.accent, 0.08) : "transparent"
                border.width: focusHighlighted ? 2 : 1
                border.color: focusHighlighted ? Theme.roles.focus : hovered ? Theme.roles.accent : root.neutralBorder
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr.text("home.pasteTooltip")
                Accessible.onPressAction: root.model.paste()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        root.model.paste();
                        event.accepted = true;
                    }
                }
                CommandBarIcon {
                    anchors.centerIn: parent
                    name: "paste"
                    size: 18
                    color: pastePill.hovered ? Theme.roles.accent : Theme.roles.textSecondary
                }
                MouseArea {
                    id: pillMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.model.paste()
                }
                AppToolTip {
                    visible: pastePill.hovered
                    text: L10n.tr.text("home.pasteTooltip")
                }
            }
        }
    }

    SuggestionsDropdown {
        model: root.model
        anchorItem: box
        textScale: root.textScale
    }
}
