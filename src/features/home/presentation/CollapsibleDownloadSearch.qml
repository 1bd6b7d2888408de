import QtQuick
import QtQuick.Templates as T
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The manager's search: a field that folds into a square search button while
// it is empty and not in use, so the toolbar keeps room for its other
// controls. The text belongs to the screen: `query` is what the filter holds
// and every edit goes back through `queryEdited`, trimmed, at once.
FocusScope {
    id: search
    objectName: "download_search_shell"
    property string query
    property string hintText
    property bool alwaysExpanded: false
    property real expandedWidth: 320
    property real fieldHeight: 38
    property int darkGlyphSize: 18
    readonly property int glyphSize: Theme.dark ? darkGlyphSize : 18
    // Open or folded; decided by the handlers below, never bound.
    property bool expanded: false
    readonly property bool hasQuery: field.text.trim().length > 0
    // The handlers read the text itself: `hasQuery` may not have caught up yet.
    function queryIn(text) {
        return text.trim().length > 0
    }
    readonly property bool fieldFocused: field.activeFocus
    signal queryEdited(string text)

    // Opens the field and focuses it once the open face is on screen.
    function open() {
        search.expanded = true
        focusAfterFrame.restart()
    }
    // The clear-or-close button and Escape: a query is cleared and the field
    // keeps focus; an empty field lets focus go and folds when it may.
    function clearOrClose() {
        if (search.queryIn(field.text)) {
            field.forceActiveFocus()
            field.clear()
            return
        }
        field.focus = false
        if (search.expanded && !search.alwaysExpanded)
            search.expanded = false
    }

    implicitWidth: expanded ? expandedWidth : fieldHeight
    implicitHeight: fieldHeight
    Behavior on implicitWidth {
        enabled: !Theme.animationsDisabled
        NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
    }
    clip: true

    Component.onCompleted: {
        field.text = search.query
        search.expanded = search.alwaysExpanded || search.queryIn(field.text)
    }
    // The screen rewrote the text (a cleared filter, a handoff).
    onQueryChanged: {
        if (search.query !== field.text.trim())
            field.text = search.query
    }
    onAlwaysExpandedChanged: {
        if (search.alwaysExpanded && !search.expanded)
            search.expanded = true
        else if (!search.alwaysExpanded && !search.queryIn(field.text) && !field.activeFocus)
            search.expanded = false
    }

    // A press anywhere outside the field lets its focus go.
    OutsidePressWatcher {
        target: field
        active: field.activeFocus
        onPressedOutside: field.focus = false
    }

    Timer {
        id: focusAfterFrame
        interval: 0
        onTriggered: {
            if (search.expanded)
                field.forceActiveFocus()
        }
    }

    Item {
        id: openFace
        objectName: "download_search_expanded"
        width: search.expandedWidth
        height: search.fieldHeight
        opacity: search.expanded ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !Theme.animationsDisabled
            NumberAnimation { duration: 150; easing.type: search.expanded ? Easing.OutCubic : Easing.InCubic }
        }

        T.TextField {
            id: field
            objectName: "download_search_field"
            anchors.fill: parent
            leftPadding: 36
            rightPadding: clearOrCloseButton.visible ? clearOrCloseButton.width + 2 : 12
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.roles.text
            selectionColor: Theme.roles.selectedBackground
            selectedTextColor: Theme.roles.selectedForeground
            placeholderText: search.hintText
            placeholderTextColor: Theme.roles.textSecondary
            Accessible.name: search.hintText
            Keys.onEscapePressed: search.clearOrClose()

            onTextChanged: {
                const trimmed = field.text.trim()
                if (trimmed !== search.query)
                    search.queryEdited(trimmed)
                const wanted = search.alwaysExpanded || search.queryIn(field.text)
                if (wanted && !search.expanded)
                    search.expanded = true
                else if (!wanted && !field.activeFocus && search.expanded)
                    search.expanded = false
            }
            onActiveFocusChanged: {
                if (field.activeFocus && !search.expanded)
                    search.expanded = true
                else if (!field.activeFocus && search.expanded && !search.queryIn(field.text) && !search.alwaysExpanded)
                    search.expanded = false
            }

            // Controls defer their delegates; the ids inside are this file's own.
            // qmllint disable deferred-property-id
            background: Rectangle {
                radius: 6
                color: Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
                border.width: field.activeFocus ? 1.5 : 1
                border.color: field.activeFocus ? Theme.roles.focus : Theme.highContrast ? Theme.roles.outline : Theme.tone.border
            }
            // qmllint enable deferred-property-id
        }

        AppIcon {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: search.glyphSize
        }

        AppIconButton {
            id: clearOrCloseButton
            objectName: "download_search_clear_or_close"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: Math.min(38, search.fieldHeight)
            visible: !search.alwaysExpanded || search.hasQuery
            focusPolicy: Qt.NoFocus
            iconName: search.hasQuery ? "cancel" : "close"
            iconSize: 18
            text: L10n.tr.text(search.hasQuery ? "common.clear" : "common.close")
            AppToolTip {
                visible: clearOrCloseButton.hovered
                text: clearOrCloseButton.text
            }
            onClicked: search.clearOrClose()
        }
    }

    AppIconButton {
        id: toggle
        objectName: "download_search_toggle"
        width: search.fieldHeight
        height: search.fieldHeight
        opacity: search.expanded ? 0 : 1
        visible: opacity > 0
        enabled: !search.expanded
        Behavior on opacity {
            enabled: !Theme.animationsDisabled
            NumberAnimation { duration: 150; easing.type: search.expanded ? Easing.InCubic : Easing.OutCubic }
        }
        iconName: "search"
        iconSize: search.glyphSize
        text: L10n.tr.text("common.search")
        AppToolTip {
            visible: toggle.hovered
            text: toggle.text
        }
        // qmllint disable deferred-property-id
        background: Rectangle {
            radius: 6
            color: Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
            border.width: toggle.visualFocus ? 1.5 : 1
            border.color: toggle.visualFocus ? Theme.roles.focus : Theme.highContrast ? Theme.roles.outline : Theme.tone.border
        }
        // qmllint enable deferred-property-id
        onClicked: search.open()
    }
}
