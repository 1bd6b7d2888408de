import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The online subtitle search over the bottom of the video: the user's API
// key, a search by title and language, and the hits, one of which is saved
// next to the video. Opens while a search model is given, closes with it.
T.Popup {
    id: sheet
    objectName: "subtitle_search_sheet"
    property SubtitleSearchSheetModel model
    readonly property bool loading: !model || model.state.loading
    // Share of the screen's height, dragged between 40 % and 92 %.
    property real share: 0.6

    onModelChanged: model ? open() : close()
    onClosed: {
        share = 0.6
        if (model)
            model.close()
    }

    modal: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    readonly property real areaWidth: parent ? parent.width : 800
    readonly property real areaHeight: parent ? parent.height : 600
    width: Math.min(720, areaWidth)
    height: loading ? 120 : Math.round(areaHeight * share)
    x: (areaWidth - width) / 2
    y: areaHeight - height
    padding: 16
    topPadding: 8

    T.Overlay.modal: Rectangle { color: Theme.withAlpha("black", 0.4) }
    background: Rectangle {
        color: Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
        radius: Theme.radius.dialog
        // Square lower corners: the sheet stands on the screen's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    component SheetField: AppTextField {
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    }

    // qmllint disable deferred-property-id unqualified
    contentItem: Item {
        AppBusyIndicator {
            objectName: "subtitle_search_loading"
            visible: sheet.loading
            anchors.centerIn: parent
            width: 32
            height: 32
        }

        ColumnLayout {
            visible: !sheet.loading
            anchors.fill: parent
            spacing: 12

            Rectangle {
                objectName: "subtitle_search_handle"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 36
                implicitHeight: 4
                radius: 2
                color: Theme.roles.border
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -10
                    cursorShape: Qt.SizeVerCursor
                    property real startY: 0
                    property real startShare: 0
                    onPressed: mouse => {
                        startY = mapToItem(null, 0, mouse.y).y
                        startShare = sheet.share
                    }
                    onPositionChanged: mouse => {
                        const moved = startY - mapToItem(null, 0, mouse.y).y
                        sheet.share = Math.max(0.4, Math.min(0.92, startShare + moved / sheet.areaHeight))
                    }
                }
            }

            RowLayout {
                spacing: 8
                AppIcon { name: "captions"; size: 22; color: Theme.roles.text }
                AppText {
                    text: L10n.tr.text("subtitleSearch.title")
                    textStyle: Theme.type.titleMedium
                    color: Theme.roles.text
                }
            }

            RowLayout {
                visible: !sheet.model?.state.hasSavedKey
                spacing: 8
                SheetField {
                    id: keyField
                    objectName: "subtitle_search_api_key"
                    Layout.fillWidth: true
                    label: L10n.tr.text("subtitleSearch.apiKeyLabel")
                    placeholderText: L10n.tr.text("subtitleSearch.apiKeyHint")
                    echoMode: TextInput.Password
                    text: sheet.model?.apiKey ?? ""
                    onTextEdited: sheet.model.apiKey = text
                    onAccepted: sheet.model.saveApiKeyLater()
                }
                AppButton {
                    objectName: "subtitle_search_api_key_save"
                    text: L10n.tr.text("subtitleSearch.apiKeySave")
                    onClicked: sheet.model.saveApiKeyLater()
                }
            }
            RowLayout {
                visible: !!sheet.model?.state.hasSavedKey
                spacing: 8
                AppIcon { name: "check_circle"; size: 20; color: Theme.roles.success }
                AppText {
                    Layout.fillWidth: true
                    text: L10n.tr.text("subtitleSearch.apiKeyLabel")
                    color: Theme.roles.success
                }
                AppButton {
                    objectName: "subtitle_search_api_key_change"
                    variant: "text"
                    text: L10n.tr.text("player.subtitlesChange")
                    onClicked: sheet.model.changeApiKey()
                }
            }

            RowLayout {
                spacing: 8
                SheetField {
                    objectName: "subtitle_search_query"
                    Layout.fillWidth: true
                    placeholderText: L10n.tr.text("subtitleSearch.hint")
                    text: sheet.model?.query ?? ""
                    onTextEdited: sheet.model.query = text
                    onAccepted: sheet.model.searchLater()
                }
                SheetField {
                    objectName: "subtitle_search_language"
                    Layout.preferredWidth: 52
                    implicitWidth: 52
                    leftPadding: 4
                    rightPadding: 4
                    horizontalAlignment: TextInput.AlignHCenter
                    placeholderText: "en"
                    maximumLength: 5
                    text: sheet.model?.language ?? ""
                    onTextEdited: sheet.model.language = text
                    onAccepted: sheet.model.searchLater()
                }
                AppButton {
                    id: searchButton
                    objectName: "subtitle_search_button"
                    enabled: !sheet.model?.state.searching
                    text: L10n.tr.text("subtitleSearch.button")
                    // The width stays while the spinner stands in for the text.
                    contentItem.opacity: sheet.model?.state.searching ? 0 : 1
                    onClicked: sheet.model.searchLater()
                    AppBusyIndicator {
                        anchors.centerIn: parent
                        visible: !!sheet.model?.state.searching
                        width: 18
                        height: 18
                        color: Theme.roles.onAccent
                    }
                }
            }

            AppText {
                objectName: "subtitle_search_error"
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: sheet.model?.state.errorKey ? L10n.tr.text(sheet.model.state.errorKey) : ""
                color: Theme.roles.danger
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.roles.border
            }

            ListView {
                objectName: "subtitle_search_results"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: sheet.model?.results ?? null
                delegate: Item {
                    id: hit
                    required property int index
                    // A 64-bit id, which only a QML real holds whole.
                    required property real fileId
                    required property string fileName
                    required property string language
                    // -1 where the site gives none.
                    required property int downloadCount
                    objectName: "subtitle_search_result_" + index
                    width: ListView.view.width
                    implicitHeight: Math.max(56, texts.implicitHeight + 16)

                    RowLayout {
                        anchors.fill: parent
                        spacing: 12
                        AppIcon { name: "captions"; size: 22 }
                        ColumnLayout {
                            id: texts
                            Layout.fillWidth: true
                            spacing: 2
                            AppText {
                                Layout.fillWidth: true
                                text: hit.fileName
                                color: Theme.roles.text
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            AppText {
                                textStyle: Theme.type.bodySmall
                                color: Theme.roles.textSecondary
                                text: hit.language.toUpperCase()
                                      + (hit.downloadCount >= 0
                                         ? " · " + L10n.tr.named("subtitleSearch.downloadCount",
                                                                 {count: hit.downloadCount})
                                         : "")
                            }
                        }
                        Item {
                            implicitWidth: 40
                            implicitHeight: 40
                            readonly property bool running: !!sheet.model?.state.downloading
                                                            && sheet.model.state.downloadingFileId === hit.fileId
                            AppBusyIndicator {
                                anchors.centerIn: parent
                                visible: parent.running
                                width: 20
                                height: 20
                            }
                            AppIconButton {
                                id: downloadButton
                                objectName: "subtitle_search_download_" + hit.index
                                anchors.fill: parent
                                visible: !parent.running
                                enabled: !sheet.model?.state.downloading
                                iconName: "download"
                                text: L10n.tr.text("common.download")
                                onClicked: sheet.model.downloadRow(hit.index)
                                AppToolTip {
                                    visible: downloadButton.hovered
                                    text: downloadButton.text
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable deferred-property-id unqualified

    Connections {
        target: sheet.model
        function onApiKeySaved() { AppSnackBar.success(L10n.tr.text("subtitleSearch.apiKeySaved")) }
        // Closing lets go of the model, and so of this handler's target:
        // it waits until the handler has returned.
        function onSaved() {
            AppSnackBar.success(L10n.tr.text("subtitleSearch.saved"))
            closeLater.start()
        }
    }
    Timer {
        id: closeLater
        interval: 0
        onTriggered: sheet.close()
    }
}
