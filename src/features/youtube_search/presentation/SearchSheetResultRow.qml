import QtQuick
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One YouTube result of the search sheet: thumbnail (or a channel's round
// avatar), title, channel and facts, and on the right what became of its
// download. The whole row is the pick; sizes follow the width the row is given.
// The placeholder inside its Component reads the row by id.
// qmllint disable unqualified
Rectangle {
    id: row
    required property int index
    required property string key
    required property string resultId
    required property string title
    required property string channel
    required property string meta
    required property string duration
    required property string thumbnail
    required property bool isChannel
    // The action area: "", "preparing", "progress", "retry" or "completed".
    required property string actions
    // The progress chip's text and fraction done (-1 spins).
    required property string downloadText
    required property real downloadProgress
    required property string downloadedHint
    // Takes the place of the row's download controls (a follow button).
    property Component trailing: null
    // The result whose details are shown beside the list.
    property bool selected: false
    signal picked(int index)
    // A control of the row's download: "play", "retry", "folder", "copy" or "delete".
    signal downloadAction(int index, string action)

    readonly property real thumbWidth: width >= 680 ? 160 : width >= 520 ? 136 : 112
    readonly property real avatarSize: width >= 520 ? 56 : 48
    readonly property bool compact: width < 680

    objectName: key
    implicitHeight: Math.max(thumb.height, info.implicitHeight) + 20
    color: selected ? Qt.alpha(Theme.roles.accent, 0.14) : hover.hovered ? Theme.roles.surface2 : "transparent"
    Behavior on color { ColorAnimation { duration: 150 } }

    SelectionEdge { shown: row.selected }

    Accessible.role: Accessible.Button
    Accessible.name: isChannel ? title : L10n.tr.text("youtubeSearch.download") + ": " + title
    Accessible.onPressAction: row.picked(row.index)

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.picked(row.index) }

    Item {
        id: thumb
        // Anchored, not placed, so a right-to-left language mirrors it.
        anchors.left: parent.left
        anchors.leftMargin: 16
        width: row.isChannel ? row.avatarSize : row.thumbWidth
        height: row.isChannel ? row.avatarSize : row.thumbWidth * 9 / 16
        anchors.verticalCenter: parent.verticalCenter

        AppCachedImage {
            anchors.fill: parent
            url: row.thumbnail
            identity: row.key
            borderRadius: row.isChannel ? width / 2 : Theme.radius.card
            backgroundColor: Theme.roles.surface1
            errorView: Component {
                Rectangle {
                    radius: row.isChannel ? width / 2 : Theme.radius.card
                    color: Theme.scheme.surfaceContainerHighest
                    RowIcon {
                        anchors.centerIn: parent
                        name: row.isChannel ? "subscriptions" : "download"
                        size: 24
                    }
                }
            }
        }
        Rectangle {
            visible: !row.isChannel
            anchors.fill: parent
            radius: Theme.radius.card
            color: Qt.rgba(0, 0, 0, 0.28)
            opacity: hover.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 140 } }
            RowIcon {
                anchors.centerIn: parent
                name: "download"
                size: 28
                color: "white"
            }
        }
        Rectangle {
            visible: !row.isChannel && row.duration.length > 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            width: badge.implicitWidth + 8
            height: badge.implicitHeight + 2
            radius: 3
            color: Qt.rgba(0.05, 0.05, 0.05, 0.85)
            RowText {
                id: badge
                anchors.centerIn: parent
                text: row.duration
                color: "white"
                textStyle: Theme.type.labelSmall
            }
        }
    }

    Column {
        id: info
        anchors.left: thumb.right
        anchors.leftMargin: 16
        anchors.right: actionArea.visible ? actionArea.left : parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Accessible.ignored: true

        RowText {
            width: parent.width
            text: row.title
            textStyle: Theme.type.titleSmall
            color: Theme.roles.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        RowText {
            visible: text.length > 0
            width: parent.width
            text: row.isChannel ? L10n.tr.text("youtubeSearch.channel") + (row.meta.length > 0 ? " · " + row.meta : "")
                                : row.channel
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        RowText {
            visible: !row.isChannel && text.length > 0
            width: parent.width
            text: row.meta
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Row {
            objectName: "youtube-result-downloaded-" + row.resultId
            visible: !row.isChannel && row.actions === "completed"
            width: parent.width
            spacing: 6
            RowIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check_circle"
                size: 16
                color: Theme.roles.success
            }
            RowText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 22
                text: row.downloadedHint
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }

    // The row's texts and icons are drawn from hinted glyphs: a list of
    // rows redraws every line as it scrolls, and on a software renderer
    // the scalable glyphs cost several times as much to draw.
    component RowText: AppText { renderType: Text.NativeRendering }
    component RowIcon: AppIcon { renderType: Text.NativeRendering }

    component Chip: Rectangle {
        default property alias content: chipRow.data
        height: 40
        width: chipRow.implicitWidth + 24
        radius: 20
        color: Theme.roles.surface2
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 8
        }
    }

    // What became of this video's download: a chip while the URL field
    // prepares it or while it runs, retry once it failed, play and a menu
    // once it is done. Only the controls of the state shown are built, so a
    // row that scrolls in makes no buttons, tool tips or menu it does not show,
    // and they are made between frames: a row is made in the list's cache,
    // before it scrolls into sight.
    Loader {
        id: actionArea
        visible: active
        // The row's own state, not whether it is on screen: a row the list
        // keeps for reuse keeps its controls.
        active: row.trailing !== null || (!row.isChannel && row.actions.length > 0)
        asynchronous: true
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: row.trailing !== null ? row.trailing
                         : row.actions === "preparing" ? preparingChip
                         : row.actions === "progress" ? progressChip
                         : row.actions === "retry" ? (row.compact ? compactRetry : retryButton)
                         : row.actions === "completed" ? completedControls : null
    }

    Component {
        id: preparingChip
        Chip {
            objectName: "youtube-result-preparing-" + row.resultId
            AppBusyIndicator {
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
            }
            RowText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.text("youtubeSearch.preparing")
                textStyle: Theme.type.labelMedium
            }
        }
    }

    Component {
        id: progressChip
        Chip {
            objectName: "youtube-result-progress-" + row.resultId
            AppBusyIndicator {
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
                value: row.downloadProgress
            }
            RowText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.downloadText
                textStyle: Theme.type.labelMedium
            }
        }
    }

    Component {
        id: retryButton
        AppButton {
            objectName: "youtube-result-retry-" + row.resultId
            variant: "outlined"
            iconName: "refresh"
            foreground: Theme.roles.danger
            borderColor: Theme.roles.danger
            text: L10n.tr.text("youtubeSearch.retry")
            onClicked: row.downloadAction(row.index, "retry")
        }
    }

    Component {
        id: compactRetry
        AppIconButton {
            id: compactRetryButton
            objectName: "youtube-result-retry-compact-" + row.resultId
            text: L10n.tr.text("youtubeSearch.retry")
            contentItem: RowIcon { name: "refresh"; size: 20; color: Theme.roles.danger }
            HoverTip { button: compactRetryButton; shown: compactRetryButton.hovered }
            onClicked: row.downloadAction(row.index, "retry")
        }
    }

    Component {
        id: completedControls
        Row {
            spacing: 4
            AppIconButton {
                id: playButton
                objectName: "youtube-result-play-" + row.resultId
                iconName: "play_arrow"
                text: L10n.tr.text("youtubeSearch.play")
                HoverTip { button: playButton; shown: playButton.hovered }
                onClicked: row.downloadAction(row.index, "play")
            }
            AppIconButton {
                id: moreButton
                objectName: "youtube-result-more-" + row.resultId
                iconName: "more_vert"
                text: L10n.tr.text("common.more")
                // The menu is made on the first press.
                property AppMenu menu: null
                HoverTip { button: moreButton; shown: moreButton.hovered && !(moreButton.menu && moreButton.menu.visible) }
                onClicked: {
                    if (!menu)
                        menu = moreMenuComponent.createObject(moreButton);
                    menu.open();
                }
            }
            Component {
                id: moreMenuComponent
                AppMenu {
                    // Below the button, its trailing edge on the button's.
                    x: L10n.rightToLeft ? 0 : moreButton.width - width
                    y: moreButton.height
                    MenuEntry {
                        value: "folder"
                        iconName: "folder_open"
                        text: L10n.tr.text("youtubeSearch.openFolder")
                        onTriggered: row.downloadAction(row.index, value)
                    }
                    MenuEntry {
                        value: "copy"
                        iconName: "link"
                        text: L10n.tr.text("downloads.copyUrl")
                        onTriggered: row.downloadAction(row.index, value)
                    }
                    T.MenuSeparator {
                        topPadding: 4
                        bottomPadding: 4
                        implicitHeight: 9
                        contentItem: Rectangle { implicitHeight: 1; color: Theme.tone.border }
                    }
                    MenuEntry {
                        value: "delete"
                        iconName: "delete_outline"
                        tint: Theme.roles.danger
                        text: L10n.tr.text("downloads.delete")
                        onTriggered: row.downloadAction(row.index, value)
                    }
                }
            }
        }
    }

    // A button's tool tip, made the first time it is to show: a row that
    // scrolls in makes no popups for the buttons it shows.
    component HoverTip: QtObject {
        id: tip
        required property T.AbstractButton button
        property bool shown
        property AppToolTip made: null
        onShownChanged: {
            if (shown && !made)
                made = toolTipComponent.createObject(button, {
                    "objectName": tip.button.objectName + "-tip",
                    "text": Qt.binding(() => tip.button.text),
                    "visible": Qt.binding(() => tip.shown)
                });
        }
    }
    Component {
        id: toolTipComponent
        AppToolTip {}
    }

    component MenuEntry: AppMenuItem {
        id: entry
        property string value
        property string iconName
        property color tint: Theme.roles.text
        objectName: "youtube-result-menu-" + value
        implicitHeight: 42
        contentItem: Row {
            spacing: 12
            RowIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: entry.iconName
                size: 18
                color: entry.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font: entry.font
                color: entry.tint
            }
        }
    }
}
