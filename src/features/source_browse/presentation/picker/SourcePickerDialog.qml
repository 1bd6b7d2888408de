import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.SourcePicker
import Korvel.Theme
import Korvel.Ui

// The source picker over its model: a title bar, then the one view its
// state asks for (loading, failure, sign-in recovery, the profile's failed
// page, or the results with their band, tabs, summary, list and footer).
// The views reach the dialog by id; the bound form cannot host their components.
// qmllint disable deferred-property-id unqualified
AppDialog {
    id: picker
    required property SourcePickerModel model

    objectName: "source_picker"
    width: Math.min(1040, (parent ? parent.width : 1040) - 56)
    height: Math.min(900, (parent ? parent.height : 900) - 48)
    maximumWidth: 1040
    padding: 0
    topPadding: 0
    clip: true
    // Escape asks the model, which may want a confirmation first.
    closePolicy: T.Popup.NoAutoClose
    header: null
    onOpened: picker.model.begin()
    onClosed: picker.model.dismiss()

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: picker.opened
        onActivated: picker.model.requestClose(picker)
    }
    Connections {
        target: picker.model
        function onFinished() {
            picker.close();
        }
    }

    component Rule: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 0.5
        color: Theme.tone.border
    }
    component TitleBar: RowLayout {
        spacing: 8
        AppIconButton {
            id: backButton
            objectName: "source-picker-back"
            Layout.leftMargin: 12
            visible: picker.model.child
            enabled: !picker.model.busy
            iconName: "arrow_back"
            text: picker.model.backTip
            AppToolTip {
                visible: backButton.hovered
                text: backButton.text
            }
            onClicked: picker.model.back()
        }
        AppText {
            objectName: "source-picker-title"
            Layout.fillWidth: true
            Layout.leftMargin: picker.model.child ? 0 : 20
            text: picker.model.title
            textStyle: Theme.type.titleMedium
            elide: Text.ElideRight
        }
        AppIconButton {
            id: closeButton
            objectName: "source-picker-close"
            Layout.rightMargin: 8
            enabled: !picker.model.submitting
            iconName: "close"
            text: L10n.tr.text("common.close")
            AppToolTip {
                visible: closeButton.hovered
                text: closeButton.text
            }
            onClicked: picker.model.requestClose(picker)
        }
    }
    component FailureView: ColumnLayout {
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 48
            color: Theme.roles.danger
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: picker.model.failure.title
            textStyle: Theme.type.titleMedium
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: picker.model.failure.message
            color: Theme.roles.textSecondary
        }
        AppButton {
            objectName: "source-picker-retry"
            Layout.alignment: Qt.AlignHCenter
            iconName: picker.model.recovering ? "" : "refresh"
            enabled: !picker.model.recovering
            text: L10n.tr.text("common.retry")
            onClicked: picker.model.retry()
        }
    }
    component OptionChoice: ColumnLayout {
        id: choice
        property string key
        property string label
        property string fieldLabel
        property bool checked
        property string name
        signal toggledTo(bool value)
        signal edited(string text)
        spacing: 2
        AppCheckBox {
            objectName: choice.key
            Layout.fillWidth: true
            text: choice.label
            checked: choice.checked
            enabled: !picker.model.busy
            focusPolicy: Qt.NoFocus
            onToggled: choice.toggledTo(checked)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            visible: choice.checked
            spacing: 4
            AppText {
                text: choice.fieldLabel + ": "
                color: Theme.roles.textSecondary
                textStyle: Theme.type.bodySmall
            }
            AppTextField {
                id: nameField
                objectName: choice.key + "-name"
                Layout.fillWidth: true
                enabled: !picker.model.busy
                text: choice.name
                onTextEdited: choice.edited(nameField.text)
            }
            AppIcon {
                name: "edit"
                size: 16
                color: Theme.roles.textMuted
            }
        }
    }
    component AdvancedButton: AppButton {
        objectName: "source-advanced-options"
        variant: "text"
        iconName: "tune"
        enabled: !picker.model.busy
        text: picker.model.options.advancedLabel
        onClicked: picker.model.showAdvancedOptions(picker)
    }
    component DownloadOptions: Rectangle {
        readonly property sourcePickerOptions options: picker.model.options
        objectName: options.key
        implicitHeight: optionsColumn.implicitHeight + 24
        radius: Theme.radius.card
        color: Theme.tone.surface2
        border.color: Theme.tone.border
        ColumnLayout {
            id: optionsColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppText {
                    Layout.fillWidth: true
                    text: options.title
                    textStyle: Theme.type.titleSmall
                }
                AdvancedButton { visible: options.tiktok }
            }
            GridLayout {
                Layout.fillWidth: true
                visible: !options.tiktok
                columns: optionsColumn.width >= 540 ? 2 : 1
                columnSpacing: 8
                AppButton {
                    id: presetButton
                    objectName: "search-preset-menu"
                    Layout.fillWidth: true
                    variant: "outlined"
                    iconName: "video_collection"
                    enabled: !picker.model.busy
                    text: options.presetIndex >= 0 ? options.presets[options.presetIndex] : ""
                    onClicked: presetMenu.opened ? presetMenu.close() : presetMenu.popup(presetButton, 0, presetButton.height)
                    AppMenu {
                        id: presetMenu
                        Repeater {
                            model: options.presets
                            AppMenuItem {
                                required property string modelData
                                required property int index
                                text: modelData
                                onTriggered: picker.model.choosePreset(index)
                            }
                        }
                    }
                }
                AdvancedButton {
                    Layout.alignment: Qt.AlignRight
                }
            }
            Flow {
                Layout.fillWidth: true
                visible: options.tiktok
                spacing: 10
                Repeater {
                    model: options.tiles
                    Rectangle {
                        id: tile
                        required property sourcePickerTile modelData
                        readonly property int columns: optionsColumn.width < 400 ? 1 : (optionsColumn.width < 720 ? 2 : 3)
                        objectName: tile.modelData.key
                        width: (optionsColumn.width - 10 * (columns - 1)) / columns
                        height: 68
                        radius: 6
                        color: tile.modelData.checked ? Theme.roles.selectedBackground : Theme.roles.background
                        border.color: Theme.tone.border
                        MouseArea {
                            anchors.fill: parent
                            enabled: !picker.model.busy
                            onClicked: picker.model.setTikTokOutput(tile.modelData.output, !tile.modelData.checked)
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 8
                            AppCheckBox {
                                Layout.preferredWidth: 30
                                checked: tile.modelData.checked
                                enabled: !picker.model.busy
                                onToggled: picker.model.setTikTokOutput(tile.modelData.output, checked)
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText {
                                    Layout.fillWidth: true
                                    text: tile.modelData.title
                                    weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }
                                AppText {
                                    Layout.fillWidth: true
                                    text: tile.modelData.description
                                    color: Theme.roles.textSecondary
                                    textStyle: Theme.type.bodySmall
                                    wrapMode: Text.NoWrap
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
            GridLayout {
                Layout.fillWidth: true
                columns: optionsColumn.width >= 540 ? 2 : 1
                columnSpacing: 16
                OptionChoice {
                    Layout.fillWidth: true
                    key: options.createFolderKey
                    label: options.createFolderLabel
                    fieldLabel: options.folderFieldLabel
                    checked: options.createFolder
                    name: options.folderName
                    onToggledTo: value => picker.model.setCreateFolder(value)
                    onEdited: text => picker.model.setFolderName(text)
                }
                OptionChoice {
                    Layout.fillWidth: true
                    visible: !options.tiktok && options.showPlayerPlaylist
                    key: options.playerPlaylistKey
                    label: options.playerPlaylistLabel
                    fieldLabel: options.playerPlaylistFieldLabel
                    checked: options.createPlayerPlaylist
                    name: options.playerPlaylistName
                    onToggledTo: value => picker.model.setCreatePlayerPlaylist(value)
                    onEdited: text => picker.model.setPlayerPlaylistName(text)
                }
            }
        }
    }
    component Band: GridLayout {
        readonly property sourcePickerHeader source: picker.model.header
        columns: source.profile && width >= 760 ? 2 : 1
        columnSpacing: 16
        rowSpacing: 12
        RowLayout {
            Layout.fillWidth: !source.profile
            Layout.preferredWidth: source.profile ? 280 : -1
            Layout.alignment: Qt.AlignTop
            spacing: 12
            Rectangle {
                Layout.preferredWidth: source.profile ? 76 : 40
                Layout.preferredHeight: Layout.preferredWidth
                radius: source.profile ? 38 : 8
                color: !source.profile && source.youtube ? "#ff0033" : Theme.tone.surface2
                clip: true
                AppIcon {
                    anchors.centerIn: parent
                    visible: !avatar.visible
                    name: source.profile ? "subscriptions" : (source.youtube ? "play_arrow" : "public")
                    size: source.profile ? 36 : 22
                    color: source.youtube && !source.profile ? "white" : Theme.roles.textMuted
                }
                AppCachedImage {
                    id: avatar
                    anchors.fill: parent
                    readonly property string address: source.profile ? source.thumbnail
                                                        : (source.youtube ? "" : source.favicon)
                    visible: address.length > 0 && !avatar.failed
                    url: address
                    borderRadius: parent.radius
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "source-title"
                    Layout.fillWidth: true
                    text: source.title
                    textStyle: Theme.type.titleMedium
                    weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: source.profile ? 2 : 1
                    elide: Text.ElideRight
                }
                AppText {
                    Layout.fillWidth: true
                    visible: source.profile && source.handle.length > 0
                    text: source.handle
                    color: Theme.roles.textSecondary
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
                AppText {
                    Layout.fillWidth: true
                    visible: !source.profile
                    text: source.kindLine
                    color: Theme.roles.textSecondary
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
                AppText {
                    Layout.fillWidth: true
                    text: source.profile ? source.loadedLine : source.countLine
                    color: Theme.roles.textMuted
                    textStyle: Theme.type.bodySmall
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
            }
        }
        DownloadOptions {
            Layout.fillWidth: true
            visible: source.showOptions
        }
    }
    component Tabs: RowLayout {
        id: tabsRow
        // A narrow row shares its width by the length of the labels.
        // From the body's width: a row whose parts follow its own width never settles.
        readonly property real rowWidth: body.width - 12
        readonly property bool narrow: rowWidth < 620
        readonly property int labelLength: picker.model.tabs.reduce((sum, tab) => sum + tab.label.length, 0)
        spacing: 4
        Repeater {
            model: picker.model.tabs
            AppButton {
                id: tabButton
                required property sourcePickerTab modelData
                readonly property real share: tabsRow.labelLength > 0
                                              ? (tabsRow.rowWidth - tabsRow.spacing * 3) * tabButton.modelData.label.length / tabsRow.labelLength
                                              : implicitWidth
                objectName: tabButton.modelData.key
                Layout.preferredWidth: tabsRow.narrow ? tabButton.share : implicitWidth
                Layout.maximumWidth: tabsRow.narrow ? tabButton.share : Number.POSITIVE_INFINITY
                variant: tabButton.modelData.selected ? "filled" : "text"
                enabled: !picker.model.busy
                text: tabButton.modelData.count > 0 ? tabButton.modelData.label + "  " + tabButton.modelData.count
                                                    : tabButton.modelData.label
                onClicked: picker.model.switchTab(tabButton.modelData.scope)
            }
        }
        Item { Layout.fillWidth: true; visible: !tabsRow.narrow }
    }
    component SummaryBar: RowLayout {
        readonly property sourcePickerSummary summary: picker.model.summary
        implicitHeight: 52
        spacing: 8
        AppCheckBox {
            id: pageCheck
            objectName: "source-page-check-all"
            Layout.leftMargin: 14
            Layout.preferredWidth: 30
            visible: summary.showPageCheck
            tristate: true
            enabled: summary.pageCheckEnabled
            checkState: summary.pageCheck === 2 ? Qt.Checked : (summary.pageCheck === 1 ? Qt.PartiallyChecked : Qt.Unchecked)
            nextCheckState: function() { return pageCheck.checkState; }
            onClicked: picker.model.togglePage()
        }
        AppText {
            objectName: "source-selected-count"
            Layout.leftMargin: pageCheck.visible ? 4 : 16
            text: summary.selectedText
            wrapMode: Text.NoWrap
            color: Theme.roles.textSecondary
        }
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "source-view-selected"
            visible: summary.showReviewToggle
            variant: "text"
            enabled: !picker.model.busy
            text: summary.reviewLabel
            onClicked: picker.model.toggleReview()
        }
        AppButton {
            objectName: "source-clear-all"
            visible: summary.showReviewToggle
            variant: "text"
            enabled: !picker.model.busy
            text: summary.clearLabel
            onClicked: picker.model.clearAll()
        }
        AppButton {
            objectName: "source-undo-clear"
            Layout.rightMargin: 8
            visible: summary.canUndo
            variant: "text"
            iconName: "replay"
            enabled: !picker.model.busy
            text: summary.undoLabel
            onClicked: picker.model.undoClear()
        }
    }
    component PrimaryButton: AppButton {
        readonly property sourcePickerFooter footer: picker.model.footer
        objectName: footer.primaryKey
        Layout.minimumWidth: 230
        iconName: picker.model.submitting ? "" : "download"
        enabled: footer.primaryEnabled
        text: picker.model.submitting ? "" : footer.primaryLabel
        onClicked: picker.model.primary()
        AppBusyIndicator {
            anchors.centerIn: parent
            visible: picker.model.submitting
            implicitWidth: 20
            implicitHeight: 20
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        enabled: !picker.model.submitting
        TitleBar { Layout.fillWidth: true; Layout.preferredHeight: 60 }
        Rule {}
        Loader {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (picker.model.view) {
                case "loading": return loadingView;
                case "failure": return failureView;
                case "recovery": return recoveryView;
                case "profileFailure": return profileFailureView;
                }
                return readyView;
            }
        }
    }

    Component {
        id: loadingView
        Item {
            objectName: "source-picker-loading"
            AppBusyIndicator { anchors.centerIn: parent }
        }
    }

    Component {
        id: failureView
        Item {
            objectName: "source-picker-failure"
            FailureView {
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 48)
            }
        }
    }

    Component {
        id: recoveryView
        Item {
            ColumnLayout {
                id: recoveryColumn
                objectName: "author-authentication-recovery"
                anchors.centerIn: parent
                width: Math.min(520, parent.width - 48)
                spacing: 12
                readonly property sourcePickerRecovery recovery: picker.model.recovery
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "lock"
                    size: 44
                    color: Theme.roles.textSecondary
                }
                AppText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: L10n.tr.text("sourcePicker.signInRequired")
                    textStyle: Theme.type.titleMedium
                }
                AppText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: recoveryColumn.recovery.body
                    color: Theme.roles.textSecondary
                }
                AppText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: recoveryColumn.recovery.hint
                    color: Theme.roles.textMuted
                    textStyle: Theme.type.bodySmall
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8
                    AppButton {
                        objectName: "author-auth-sign-in"
                        visible: recoveryColumn.recovery.signIn
                        iconName: picker.model.recovering ? "" : "login"
                        enabled: !picker.model.recovering
                        text: recoveryColumn.recovery.signInLabel
                        onClicked: picker.model.signInAndRetry()
                    }
                    AppButton {
                        id: browserButton
                        objectName: "author-auth-choose-browser"
                        variant: recoveryColumn.recovery.signIn ? "outlined" : "filled"
                        iconName: "cookie"
                        enabled: !picker.model.recovering && recoveryColumn.recovery.browsers.length > 0
                        text: L10n.tr.text("sourcePicker.chooseBrowser")
                        onClicked: browserMenu.opened ? browserMenu.close() : browserMenu.popup(browserButton, 0, browserButton.height)
                        AppMenu {
                            id: browserMenu
                            Repeater {
                                model: recoveryColumn.recovery.browsers
                                AppMenuItem {
                                    required property sourcePickerBrowser modelData
                                    objectName: "author-auth-browser-" + modelData.value
                                    enabled: !picker.model.recovering
                                    text: modelData.name
                                    onTriggered: picker.model.selectBrowserAndRetry(modelData.value)
                                }
                            }
                        }
                    }
                    AppButton {
                        objectName: "author-auth-retry"
                        variant: "outlined"
                        iconName: picker.model.recovering ? "" : "refresh"
                        enabled: !picker.model.recovering
                        text: L10n.tr.text("common.retry")
                        onClicked: picker.model.retryAuthentication()
                    }
                }
            }
        }
    }

    Component {
        id: profileFailureView
        ColumnLayout {
            objectName: "source-profile-failure"
            spacing: 0
            Band { Layout.fillWidth: true; Layout.margins: 16 }
            Tabs { Layout.fillWidth: true; Layout.leftMargin: 12; visible: picker.model.tabs.length > 0 }
            Rule {}
            SummaryBar { Layout.fillWidth: true; Layout.preferredHeight: 52 }
            Rule {}
            // A creator that needs a sign-in offers the recovery here too.
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: picker.model.failure.recovery ? recoveryView : failureView
            }
            Rule {}
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                Item { Layout.fillWidth: true }
                PrimaryButton { Layout.rightMargin: 16 }
            }
        }
    }

    Component {
        id: readyView
        ColumnLayout {
            objectName: "source-picker-ready"
            spacing: 0
            Flickable {
                id: bandArea
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(band.implicitHeight + 32, Math.max(body.height - 206, body.height * 0.3))
                contentWidth: width
                contentHeight: band.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Band {
                    id: band
                    x: 16
                    y: 16
                    width: bandArea.width - 32
                }
            }
            Tabs { Layout.fillWidth: true; Layout.leftMargin: 12; visible: picker.model.tabs.length > 0 }
            Rule {}
            SummaryBar { Layout.fillWidth: true; Layout.preferredHeight: 52 }
            Rule {}
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                visible: !picker.model.reviewing && !picker.model.table.authorEmpty
                spacing: 0
                AppText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 56 + 108
                    text: picker.model.table.titleColumn
                    color: Theme.roles.textMuted
                    textStyle: Theme.type.labelMedium
                }
                AppText {
                    Layout.preferredWidth: picker.model.table.columnWidth
                    Layout.rightMargin: 56
                    text: picker.model.table.column
                    color: Theme.roles.textMuted
                    textStyle: Theme.type.labelMedium
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ColumnLayout {
                    objectName: "author-empty-state"
                    anchors.centerIn: parent
                    visible: !picker.model.reviewing && picker.model.table.authorEmpty
                    spacing: 8
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "video_file"; size: 40; color: Theme.roles.textMuted }
                    AppText {
                        Layout.alignment: Qt.AlignHCenter
                        text: picker.model.table.emptyTitle
                        weight: Font.Bold
                    }
                    AppText {
                        Layout.alignment: Qt.AlignHCenter
                        text: picker.model.table.emptyBody
                        color: Theme.roles.textSecondary
                    }
                }
                ListView {
                    id: results
                    objectName: "source-results"
                    anchors.fill: parent
                    visible: !picker.model.reviewing && !picker.model.table.authorEmpty
                    clip: true
                    model: picker.model.rows
                    ScrollBar.vertical: AppScrollBar { policy: ScrollBar.AlwaysOn }
                    onContentYChanged: picker.model.setScrollOffset(Math.max(0, results.contentY - results.originY))
                    delegate: SourcePickerRow {
                        required property sourcePickerRow modelData
                        required property int index
                        width: results.width
                        entry: modelData
                        busy: picker.model.busy
                        columnWidth: picker.model.table.columnWidth
                        onActivated: picker.model.activateRow(index)
                        onCheckToggled: checked => picker.model.setRowSelected(index, checked)
                        onActionClicked: entry.action === "open" ? picker.model.openRow(index) : picker.model.downloadRow(index)
                    }
                    Connections {
                        target: picker.model
                        function onScrollRestored(offset) {
                            results.contentY = results.originY + Math.min(offset, Math.max(0, results.contentHeight - results.height));
                        }
                    }
                }
                ListView {
                    id: review
                    objectName: "source-review"
                    anchors.fill: parent
                    visible: picker.model.reviewing
                    clip: true
                    model: picker.model.reviewRows
                    ScrollBar.vertical: AppScrollBar { policy: ScrollBar.AlwaysOn }
                    delegate: Rectangle {
                        id: reviewRow
                        required property sourcePickerReviewRow modelData
                        required property int index
                        width: review.width
                        height: 58
                        color: "transparent"
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 0.5
                            color: Theme.tone.border
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 8
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 72
                                Layout.preferredHeight: 42
                                radius: 4
                                color: Theme.tone.surface2
                                clip: true
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: !reviewStill.visible
                                    name: "movie"
                                    size: 20
                                    color: Theme.roles.textMuted
                                }
                                AppCachedImage {
                                    id: reviewStill
                                    anchors.fill: parent
                                    visible: reviewRow.modelData.thumbnail.length > 0 && !reviewStill.failed
                                    url: reviewRow.modelData.thumbnail
                                    borderRadius: 4
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText { Layout.fillWidth: true; text: reviewRow.modelData.title; elide: Text.ElideRight }
                                AppText {
                                    Layout.fillWidth: true
                                    visible: reviewRow.modelData.publisher.length > 0
                                    text: reviewRow.modelData.publisher
                                    color: Theme.roles.textMuted
                                    textStyle: Theme.type.bodySmall
                                    elide: Text.ElideRight
                                }
                            }
                            AppIconButton {
                                id: removeButton
                                iconName: "close"
                                enabled: !picker.model.busy
                                text: L10n.tr.text("sourcePicker.removeFromSelection")
                                AppToolTip { visible: removeButton.hovered; text: removeButton.text }
                                onClicked: picker.model.removeReviewed(reviewRow.index)
                            }
                        }
                    }
                }
            }
            Rectangle {
                objectName: "source-retained-page-failure"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                visible: picker.model.pageFailure.shown
                color: Theme.tone.surface2
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 8
                    AppIcon { name: "info"; size: 18; color: Theme.roles.textSecondary }
                    AppText {
                        Layout.fillWidth: true
                        text: picker.model.pageFailure.text
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    AppButton {
                        objectName: "source-retry-failed-page"
                        variant: "outlined"
                        iconName: picker.model.recovering ? "" : "refresh"
                        enabled: !picker.model.recovering
                        text: picker.model.pageFailure.retryLabel
                        onClicked: picker.model.retry()
                    }
                }
            }
            Rule {}
            RowLayout {
                id: footerRow
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                spacing: 8
                readonly property sourcePickerFooter footer: picker.model.footer
                readonly property bool narrow: width < 650
                RowLayout {
                    Layout.leftMargin: 12
                    visible: footerRow.footer.showPaging
                    spacing: 4
                    AppButton {
                        id: previousButton
                        objectName: "source-previous-page"
                        variant: "text"
                        iconName: "chevron_left"
                        enabled: footerRow.footer.previousEnabled
                        text: footerRow.narrow ? "" : footerRow.footer.previousLabel
                        onClicked: picker.model.previousPage()
                        AppToolTip {
                            visible: footerRow.narrow && previousButton.hovered
                            text: footerRow.footer.previousLabel
                        }
                    }
                    AppText {
                        objectName: "source-page-label"
                        text: footerRow.footer.pageLabel
                        color: Theme.roles.textSecondary
                    }
                    AppButton {
                        id: nextButton
                        objectName: "source-next-page"
                        variant: "text"
                        iconName: "chevron_right"
                        enabled: footerRow.footer.nextEnabled
                        text: footerRow.narrow ? "" : footerRow.footer.nextLabel
                        onClicked: picker.model.nextPage()
                        AppToolTip {
                            visible: footerRow.narrow && nextButton.hovered
                            text: footerRow.footer.nextLabel
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                PrimaryButton { Layout.rightMargin: 16 }
            }
        }
    }
}
