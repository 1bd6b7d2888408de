import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Playlists
import Korvel.Theme
import Korvel.Ui

// The YouTube playlist sheet over its model: loading, search, the quick
// choice of the link's own video, or the playlist table.
// The mode views reach the sheet by id; the bound form cannot host their components.
// qmllint disable deferred-property-id unqualified
AppDialog {
    id: sheet
    required property PlaylistSheetModel model

    objectName: "playlist_sheet"
    width: Math.min(1026, (parent ? parent.width : 1026) - 64)
    height: Math.min(914, (parent ? parent.height : 914) - 64)
    maximumWidth: 1026
    padding: 0
    topPadding: 0
    clip: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    header: null
    onOpened: sheet.model.begin()
    onClosed: sheet.model.dismiss()

    Connections {
        target: sheet.model
        function onFinished() {
            sheet.close();
        }
        function onScrollToTop() {
            sheet.tableTop();
        }
        function onToastRequested(text) {
            AppSnackBar.error(text);
        }
    }
    signal tableTop

    component DialogHeader: RowLayout {
        spacing: 8
        AppText {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            text: L10n.tr.text("playlistExecution.analysisTitle")
            textStyle: Theme.type.titleMedium
            elide: Text.ElideRight
        }
        CloseButton {}
    }
    component CloseButton: AppIconButton {
        id: closeButton
        objectName: "playlist_close_button"
        iconName: "close"
        text: L10n.tr.text("common.close")
        AppToolTip {
            visible: closeButton.hovered
            text: closeButton.text
        }
        onClicked: sheet.model.dismiss()
    }
    component Rule: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 0.5
        color: Theme.tone.border
    }
    component UrlField: RowLayout {
        spacing: 8
        AppIcon {
            name: "link"
            size: 20
            color: Theme.roles.textSecondary
        }
        AppTextField {
            id: urlField
            objectName: "playlist_url_field"
            Layout.fillWidth: true
            enabled: !sheet.model.loading
            placeholderText: L10n.tr.text("youtubePlaylist.urlPlaceholder")
            text: sheet.model.urlText
            onTextEdited: sheet.model.setUrlText(urlField.text)
            onAccepted: {
                sheet.model.submitUrl();
                urlField.focus = false;
            }
            Connections {
                target: sheet.model
                function onChanged() {
                    if (sheet.model.focusRequest > urlField.focusSeen) {
                        urlField.focusSeen = sheet.model.focusRequest;
                        urlField.forceActiveFocus();
                    }
                }
            }
            property int focusSeen: 0
            Component.onCompleted: {
                if (sheet.model.focusRequest > 0)
                    urlField.forceActiveFocus();
            }
        }
        AppIconButton {
            visible: sheet.model.urlText.length > 0
            iconName: "close"
            text: L10n.tr.text("common.clear")
            onClicked: sheet.model.setUrlText("")
        }
        AppBusyIndicator {
            visible: sheet.model.loading
            implicitWidth: 20
            implicitHeight: 20
        }
        AppIconButton {
            visible: !sheet.model.loading
            objectName: "playlist_url_search"
            iconName: "search"
            text: L10n.tr.text("common.search")
            onClicked: sheet.model.submitUrl()
        }
    }
    component SkeletonRows: Shimmer {
        Accessible.role: Accessible.StaticText
        Accessible.name: L10n.tr.text("youtubePlaylist.loading")
        Column {
            width: parent.width
            spacing: 0
            Repeater {
                model: 8
                Item {
                    width: parent.width
                    height: 48
                    Row {
                        id: skeletonRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 16
                        x: 16
                        SkeletonBox { anchors.verticalCenter: skeletonRow.verticalCenter; width: 18; height: 18 }
                        SkeletonBox { anchors.verticalCenter: skeletonRow.verticalCenter; width: 24; height: 12 }
                        SkeletonBox { anchors.verticalCenter: skeletonRow.verticalCenter; width: 76; height: 43 }
                        SkeletonBox { anchors.verticalCenter: skeletonRow.verticalCenter; width: 320; height: 12 }
                        SkeletonBox { anchors.verticalCenter: skeletonRow.verticalCenter; width: 140; height: 12 }
                        SkeletonCircle { anchors.verticalCenter: skeletonRow.verticalCenter; width: 24; height: 24 }
                    }
                }
            }
        }
    }

    contentItem: Item {
        Loader {
            id: modeView
            anchors.fill: parent
            focus: true
            sourceComponent: {
                switch (sheet.model.mode) {
                case "initialLoading": return initialLoadingMode;
                case "search": return searchMode;
                case "quick": return quickMode;
                }
                return playlistMode;
            }
            onLoaded: fade.restart()
            NumberAnimation {
                id: fade
                target: modeView.item
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.animationsDisabled ? 0 : 180
                easing.type: Easing.OutCubic
            }
        }
    }

    Component {
        id: initialLoadingMode
        ColumnLayout {
            objectName: "playlist_initial_loading"
            spacing: 0
            Accessible.name: L10n.tr.text("youtubePlaylist.loading")
            DialogHeader { Layout.fillWidth: true; Layout.preferredHeight: 56 }
            Rule {}
            Shimmer {
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                Row {
                    x: 20
                    y: 16
                    spacing: 16
                    SkeletonBox { width: 112; height: 63 }
                    Column {
                        spacing: 10
                        SkeletonBox { width: 280; height: 16 }
                        SkeletonBox { width: 180; height: 12 }
                        SkeletonBox { width: 220; height: 12 }
                    }
                }
            }
            Rule {}
            SkeletonRows { Layout.fillWidth: true; Layout.fillHeight: true }
            Shimmer {
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                Row {
                    x: 20
                    y: 18
                    spacing: 12
                    SkeletonBox { width: 280; height: 36 }
                    SkeletonBox { width: 160; height: 36 }
                }
            }
        }
    }

    Component {
        id: searchMode
        ColumnLayout {
            objectName: "playlist_search_mode"
            spacing: 0
            DialogHeader { Layout.fillWidth: true; Layout.preferredHeight: 56 }
            Rule {}
            UrlField { Layout.fillWidth: true; Layout.margins: 16 }
            Rule {}
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SkeletonRows {
                    anchors.fill: parent
                    visible: sheet.model.loading
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 480)
                    visible: !sheet.model.loading
                    spacing: 12
                    Accessible.role: sheet.model.failed ? Accessible.AlertMessage : Accessible.StaticText
                    Accessible.name: sheet.model.failed ? L10n.tr.text("youtubePlaylist.loadFailed") : ""
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: sheet.model.failed ? "error_outline" : "playlist_play"
                        size: 48
                        color: sheet.model.failed ? Theme.roles.danger : Theme.roles.textMuted
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.tr.text(sheet.model.failed ? "youtubePlaylist.loadFailed" : "youtubePlaylist.emptyTitle")
                        textStyle: Theme.type.titleMedium
                        color: sheet.model.failed ? Theme.roles.danger : Theme.roles.text
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: L10n.tr.text(sheet.model.failed ? "youtubePlaylist.failureHint" : "youtubePlaylist.emptyDescription")
                        color: Theme.roles.textSecondary
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        visible: sheet.model.failed
                        spacing: 8
                        AppButton {
                            visible: sheet.model.authenticationFailure
                            objectName: "playlist_sign_in"
                            iconName: "login"
                            enabled: !sheet.model.signingIn
                            text: L10n.tr.named("home.loginTo", { platform: "YouTube" })
                            onClicked: sheet.model.signInAndRetry()
                        }
                        AppButton {
                            objectName: "playlist_try_again"
                            iconName: "refresh"
                            variant: sheet.model.authenticationFailure ? "outlined" : "filled"
                            enabled: !sheet.model.signingIn
                            text: L10n.tr.text("youtubePlaylist.tryAgain")
                            onClicked: sheet.model.retry()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: quickMode
        Flickable {
            id: quickView
            objectName: "playlist_quick"
            contentHeight: quickColumn.implicitHeight + 48
            clip: true
            ColumnLayout {
                id: quickColumn
                x: 32
                // Short content sits in the middle of the sheet.
                y: Math.max(16, (quickView.height - quickColumn.implicitHeight) / 2)
                width: parent.width - 64
                spacing: 20
                CloseButton { Layout.alignment: Qt.AlignRight }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 24
                    Item {
                        objectName: "playlist_thumbnail_stack"
                        Layout.preferredWidth: 280
                        Layout.preferredHeight: 158
                        Repeater {
                            model: sheet.model.stack.length < 2 ? sheet.model.stack.slice(0, 1) : sheet.model.stack
                            PlaylistThumbnail {
                                required property playlistSheetLayer modelData
                                required property int index
                                readonly property int count: Math.max(1, sheet.model.stack.length)
                                readonly property int inset: 3 * index * (count > 1 ? 1 : 0)
                                x: inset
                                y: count > 1 ? (count - index - 1) * 3 : 0
                                z: count - index
                                width: 280 - inset
                                height: 158 - inset - (count > 1 ? (count - 1) * 3 - inset : 0)
                                url: modelData.thumbnail
                                duration: count < 2 ? modelData.duration : ""
                            }
                        }
                        Rectangle {
                            visible: sheet.model.stack.length >= 2
                            z: 10
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 8
                            width: badgeRow.implicitWidth + 12
                            height: 24
                            radius: 4
                            color: "#cc000000"
                            Row {
                                id: badgeRow
                                anchors.centerIn: parent
                                spacing: 4
                                AppIcon { name: "playlist_play"; size: 16; color: "white" }
                                AppText {
                                    text: L10n.tr.text("youtubePlaylistSurface.collection")
                                    color: "white"
                                    textStyle: Theme.type.labelSmall
                                }
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        AppText {
                            objectName: "playlist_hero_title"
                            Layout.fillWidth: true
                            text: sheet.model.hero.title
                            textStyle: Theme.type.headlineSmall
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: sheet.model.hero.channel
                            color: Theme.roles.textSecondary
                            elide: Text.ElideRight
                        }
                        AppText {
                            visible: text.length > 0
                            text: sheet.model.hero.views
                            color: Theme.roles.textMuted
                            textStyle: Theme.type.bodySmall
                        }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: optionsColumn.implicitHeight + 32
                    radius: Theme.radius.card
                    color: Theme.tone.surface2
                    border.color: Theme.tone.border
                    ColumnLayout {
                        id: optionsColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        AppText {
                            text: L10n.tr.text("youtubePlaylistSurface.quickOptions")
                            textStyle: Theme.type.titleSmall
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            PlaylistOptionTile {
                                objectName: "playlist_default_preset_menu"
                                Layout.fillWidth: true
                                iconName: "tune"
                                title: L10n.tr.text("home.preset.format") + " / " + L10n.tr.text("home.preset.quality")
                                value: sheet.model.presetLabel
                                clickable: true
                                onClicked: sheet.model.chooseDefaultPreset(sheet)
                            }
                            PlaylistOptionTile {
                                Layout.fillWidth: true
                                iconName: "folder"
                                title: L10n.tr.text("home.preset.saveLocation")
                                value: sheet.model.folderLabel
                                buttonIcon: "folder"
                                buttonName: "playlist_folder_button"
                                buttonTip: L10n.tr.text("home.preset.saveLocationPickerTitle")
                                onButtonClicked: sheet.model.chooseFolder()
                            }
                            AppButton {
                                objectName: "playlist-advanced-options"
                                variant: "outlined"
                                iconName: "tune"
                                text: L10n.tr.text("playlistExecution.advanced")
                                onClicked: sheet.model.showAdvancedOptions(sheet)
                            }
                        }
                    }
                }
                AppButton {
                    objectName: "playlist-quick-download"
                    Layout.fillWidth: true
                    iconName: "download"
                    enabled: !sheet.model.submitting
                    text: L10n.tr.text("browser.downloadVideo")
                    onClicked: sheet.model.downloadPrimaryVideo()
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Rule {}
                    AppText {
                        text: L10n.tr.text("youtubePlaylistSurface.or")
                        color: Theme.roles.textMuted
                    }
                    Rule {}
                }
                AppButton {
                    objectName: "playlist_show_list_button"
                    Layout.fillWidth: true
                    variant: "outlined"
                    iconName: "format_list_bulleted"
                    text: sheet.model.showPlaylistLabel
                    onClicked: sheet.model.openPlaylistMode()
                }
            }
        }
    }

    Component {
        id: playlistMode
        ColumnLayout {
            objectName: "playlist_mode"
            spacing: 0
            DialogHeader { Layout.fillWidth: true; Layout.preferredHeight: 56 }
            Rule {}
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16
                Item {
                    Layout.preferredWidth: 112
                    Layout.preferredHeight: 63
                    Rectangle { x: 8; y: -6; width: 96; height: 63; radius: 6; color: Theme.tone.border; opacity: 0.6 }
                    Rectangle { x: 4; y: -3; width: 104; height: 63; radius: 6; color: Theme.tone.border }
                    PlaylistThumbnail {
                        anchors.fill: parent
                        url: sheet.model.header.cover.length > 0 ? sheet.model.header.cover : sheet.model.header.fallbackThumbnail
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    AppText {
                        objectName: "playlist_title"
                        Layout.fillWidth: true
                        text: sheet.model.header.title
                        textStyle: Theme.type.titleMedium
                        elide: Text.ElideRight
                    }
                    AppText {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: sheet.model.header.uploader
                        color: Theme.roles.textSecondary
                        elide: Text.ElideRight
                    }
                }
                AppText {
                    objectName: "playlist_selection_summary"
                    Layout.maximumWidth: 440
                    text: sheet.model.header.summary
                    color: Theme.roles.textSecondary
                    elide: Text.ElideRight
                }
            }
            Rule {}
            Loader {
                Layout.fillWidth: true
                active: sheet.model.pinned.shown
                visible: active
                sourceComponent: PlaylistVideoRow {
                    pinned: true
                    entry: sheet.model.pinned
                    onToggled: sheet.model.toggleVideo(entry.id)
                    onPresetAsked: sheet.model.chooseVideoPreset(entry.id, sheet)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 40
                Layout.rightMargin: 8
                spacing: 0
                Item {
                    Layout.preferredWidth: 52
                    Layout.fillHeight: true
                    AppCheckBox {
                        id: pageCheck
                        objectName: "playlist_page_check"
                        anchors.centerIn: parent
                        tristate: true
                        enabled: sheet.model.pageSelectable
                        checkState: sheet.model.pageSelection
                        nextCheckState: function() { return sheet.model.pageSelection; }
                        onClicked: sheet.model.togglePageSelection()
                        AppToolTip {
                            visible: pageCheck.hovered
                            text: sheet.model.pageSelectionTip
                        }
                    }
                }
                AppText {
                    Layout.preferredWidth: 42
                    Layout.alignment: Qt.AlignVCenter
                    text: "#"
                    color: Theme.roles.textMuted
                    textStyle: Theme.type.labelMedium
                }
                AppText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 88
                    text: sheet.model.titleColumn
                    color: Theme.roles.textMuted
                    textStyle: Theme.type.labelMedium
                }
                AppText {
                    Layout.preferredWidth: 180
                    Layout.leftMargin: 12
                    text: L10n.tr.text("youtubeSearch.channel")
                    color: Theme.roles.textMuted
                    textStyle: Theme.type.labelMedium
                }
                AppIcon { Layout.preferredWidth: 40; name: "settings"; size: 18; color: Theme.roles.textMuted }
            }
            Rule {}
            ListView {
                id: table
                objectName: "playlist_table"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                cacheBuffer: 520
                model: sheet.model.rows
                ScrollBar.vertical: AppScrollBar { policy: ScrollBar.AlwaysOn }
                delegate: PlaylistVideoRow {
                    required property playlistSheetRow modelData
                    width: table.width
                    entry: modelData
                    onToggled: sheet.model.toggleVideo(entry.id)
                    onPresetAsked: sheet.model.chooseVideoPreset(entry.id, sheet)
                }
                footer: Shimmer {
                    width: table.width
                    height: sheet.model.loadingMore ? 48 : 0
                    visible: sheet.model.loadingMore
                    SkeletonBox { x: 16; y: 14; width: table.width * 0.5; height: 20 }
                }
                Connections {
                    target: sheet
                    function onTableTop() {
                        table.positionViewAtBeginning();
                    }
                }
            }
            Rule {}
            ColumnLayout {
                objectName: "playlist_download_bar"
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 12
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Accessible.name: L10n.tr.text("downloadOptions.title")
                    AppButton {
                        objectName: "playlist_default_preset_menu"
                        width: 280
                        variant: "outlined"
                        iconName: "video_collection"
                        text: sheet.model.presetMenuLine
                        onClicked: sheet.model.chooseDefaultPreset(sheet)
                    }
                    AppButton {
                        objectName: "playlist-advanced-options"
                        variant: "text"
                        iconName: "settings"
                        text: L10n.tr.text("playlistExecution.advanced")
                        onClicked: sheet.model.showAdvancedOptions(sheet)
                    }
                    AppCheckBox {
                        objectName: "playlist_create_folder"
                        text: L10n.tr.text("playlistExecution.createFolderNamed")
                        checked: sheet.model.createFolder
                        focusPolicy: Qt.NoFocus
                        onToggled: sheet.model.createFolder = checked
                    }
                    AppCheckBox {
                        objectName: "playlist_create_player_playlist"
                        text: sheet.model.createPlayerPlaylistLabel
                        checked: sheet.model.createPlayerPlaylist
                        focusPolicy: Qt.NoFocus
                        onToggled: sheet.model.createPlayerPlaylist = checked
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    RowLayout {
                        Layout.maximumWidth: 360
                        Layout.fillWidth: false
                        visible: !sheet.model.mix
                        spacing: 4
                        AppIconButton {
                            objectName: "playlist_previous_page"
                            iconName: "chevron_left"
                            enabled: sheet.model.pagination.previousEnabled
                            text: L10n.tr.text("playlistExecution.previousPage")
                            onClicked: sheet.model.previousPage()
                        }
                        AppText {
                            objectName: "playlist_page_label"
                            Layout.alignment: Qt.AlignVCenter
                            text: sheet.model.pagination.label
                        }
                        AppBusyIndicator {
                            visible: sheet.model.pagination.busy
                            implicitWidth: 20
                            implicitHeight: 20
                        }
                        AppIconButton {
                            objectName: "playlist_next_page"
                            visible: !sheet.model.pagination.busy
                            iconName: "chevron_right"
                            enabled: sheet.model.pagination.nextEnabled
                            text: L10n.tr.text("playlistExecution.nextPage")
                            onClicked: sheet.model.nextPage()
                        }
                        AppText {
                            visible: sheet.model.pagination.showsError
                            text: L10n.tr.text("youtubePlaylist.loadFailed")
                            color: Theme.roles.danger
                            elide: Text.ElideRight
                        }
                    }
                    AppButton {
                        objectName: "playlist_mix_load_more"
                        visible: sheet.model.mix && sheet.model.loadMore.shown
                        variant: "text"
                        iconName: "playlist_add"
                        enabled: sheet.model.loadMore.enabled
                        text: sheet.model.loadMore.label
                        onClicked: sheet.model.loadMoreMix()
                    }
                    Item { Layout.fillWidth: true }
                    AppButton {
                        objectName: "playlist_download_all"
                        visible: sheet.model.downloadBar.allShown
                        variant: "outlined"
                        iconName: "download"
                        enabled: sheet.model.downloadBar.allEnabled
                        text: sheet.model.downloadBar.allLabel
                        onClicked: sheet.model.downloadAll()
                    }
                    AppButton {
                        objectName: "playlist_download_selected"
                        iconName: sheet.model.downloadBar.selectedBusy ? "" : "download"
                        enabled: sheet.model.downloadBar.selectedEnabled
                        text: sheet.model.downloadBar.selectedLabel
                        onClicked: sheet.model.downloadSelected()
                    }
                }
            }
        }
    }
}
