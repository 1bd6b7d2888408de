import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The settings destination: the sidebar of sections beside the selected
// section's page, with the saved notice floating over the page.
Item {
    id: screen
    objectName: "settings_screen"
    required property SettingsScreenServices services
    readonly property SettingsScreenController controller: services.openScreen()
    readonly property SettingsSavedIndicator indicator: services.savedIndicator()
    readonly property SettingsRevealWalk reveal: services.revealWalk(screen)
    property bool requestTaken: false
    // The setting whose name the next drawn page is searched for.
    property string pendingReveal
    // The downloads page's link to the sorting rules.
    signal sortingRulesRequested()

    // The result list goes as the search ends, the chosen item with it; the
    // setting is looked for once its page has been drawn.
    function openResult(index: int) {
        pendingReveal = controller.results[index].label
        controller.chooseResult(index)
        search.text = ""
        page.contentY = 0
    }

    Connections {
        target: screen.Window.window
        enabled: screen.pendingReveal.length > 0
        function onFrameSwapped() {
            const label = screen.pendingReveal
            screen.pendingReveal = ""
            screen.reveal.reveal(screen.pageLoader.item, page, label)
        }
    }

    // Another screen's section request is read once the new screen is drawn.
    Connections {
        target: screen.Window.window
        enabled: !screen.requestTaken
        function onFrameSwapped() {
            screen.requestTaken = true
            screen.controller.takeRequest()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.roles.background
    }

    Rectangle {
        id: sidebar
        objectName: "settings_section_index"
        width: 240
        height: parent.height
        color: Theme.roles.background

        Column {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Text {
                text: L10n.tr.text("settings.title")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.titleMedium.font.pixelSize
                font.weight: Font.Bold
                color: Theme.roles.text
            }

            TextField {
                id: search
                objectName: "settings_search_field"
                width: parent.width
                height: 40
                placeholderText: L10n.tr.text("common.search")
                font.family: Theme.fontFamily
                // The search icon's side follows the layout's direction.
                leftPadding: L10n.rightToLeft ? 12 : 32
                rightPadding: L10n.rightToLeft ? 32 : 12
                color: Theme.roles.text
                placeholderTextColor: Theme.roles.textMuted
                onTextChanged: screen.controller.query = text
                background: Rectangle {
                    color: Theme.roles.surface2
                    radius: Theme.radius.card
                    border.width: 1
                    border.color: search.activeFocus ? Theme.roles.focus : Theme.roles.border
                    AppIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 16
                        color: Theme.roles.textMuted
                    }
                }
            }

            ListView {
                id: sectionList
                objectName: "settings_section_list"
                width: parent.width
                height: parent.height - y
                visible: !screen.controller.searching
                spacing: 4
                focus: true
                activeFocusOnTab: true
                model: screen.controller.sections
                Keys.onPressed: event => {
                    event.accepted = screen.controller.handleKey(event.key, event.isAutoRepeat)
                    if (event.accepted)
                        page.contentY = 0
                }
                // Delegates reach the screen by id: the linter of Qt 6.4 cannot
                // follow an id into a component.
                // qmllint disable unqualified
                delegate: SettingsSidebarItem {
                    required property settingsSectionEntry modelData
                    required property int index
                    width: sectionList.width
                    objectName: "settings_section_" + modelData.name
                    icon: modelData.icon
                    label: L10n.tr.text(modelData.labelKey)
                    selected: screen.controller.section === index
                    focused: sectionList.activeFocus && selected
                    onActivated: {
                        if (screen.controller.selectSection(index))
                            page.contentY = 0
                    }
                }
                // qmllint enable unqualified
            }

            Column {
                objectName: "settings_search_empty"
                width: parent.width
                visible: screen.controller.searching && screen.controller.results.length === 0
                spacing: 12
                topPadding: 24
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "search_off"
                    size: 28
                    color: Theme.roles.textSecondary
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: L10n.tr.text("settingsSearch.noResults")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.labelSmall.font.pixelSize
                    color: Theme.roles.textSecondary
                }
            }

            ListView {
                id: resultList
                objectName: "settings_search_results"
                width: parent.width
                height: parent.height - y
                visible: screen.controller.searching && screen.controller.results.length > 0
                clip: true
                spacing: 4
                model: screen.controller.results
                // qmllint disable unqualified
                delegate: SettingsSearchResultItem {
                    required property settingsSearchHit modelData
                    required property int index
                    width: resultList.width
                    objectName: "settings_search_result_" + modelData.section + "_" + modelData.label
                    label: modelData.label
                    sectionLabel: modelData.sectionLabel
                    icon: modelData.icon
                    query: screen.controller.query
                    selected: modelData.section === screen.controller.sectionName
                    onActivated: screen.openResult(index)
                }
                // qmllint enable unqualified
            }
        }
    }

    Rectangle {
        x: sidebar.width
        width: 1
        height: parent.height
        color: Theme.roles.border
    }

    Flickable {
        id: page
        objectName: "settings_page"
        x: sidebar.width + 1
        width: parent.width - x
        height: parent.height
        clip: true
        contentWidth: width
        contentHeight: screen.pageLoader.height + 24 + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        onContentHeightChanged: screen.reveal.follow()
        onHeightChanged: screen.reveal.follow()
        // A drag, a flick or the wheel: the person scrolls from here on.
        onMovementStarted: screen.reveal.drop()

        // The selected section's page and, while a change of section
        // cross-fades, the page it replaces, both aligned at the top centre.
        SettingsPageSlot {
            id: firstSlot
            current: screen.currentSlot === 0
            sourceComponent: shows.length > 0 ? screen.pageFor(shows) : null
        }
        SettingsPageSlot {
            id: secondSlot
            current: screen.currentSlot === 1
            sourceComponent: shows.length > 0 ? screen.pageFor(shows) : null
        }
    }

    property int currentSlot: 0
    readonly property SettingsPageSlot pageLoader: currentSlot === 0 ? firstSlot : secondSlot
    readonly property SettingsPageSlot leavingSlot: currentSlot === 0 ? secondSlot : firstSlot

    function pageFor(name: string): Component {
        switch (name) {
        case "downloads": return downloadsPage
        case "files": return filesPage
        case "player": return playerPage
        case "browser": return browserPage
        case "advanced": return advancedPage
        default: return generalPage
        }
    }

    Component.onCompleted: firstSlot.shows = controller.sectionName

    Connections {
        target: screen.controller
        function onSectionChanged() {
            crossFade.complete()
            screen.currentSlot = 1 - screen.currentSlot
            screen.pageLoader.opacity = 0
            screen.pageLoader.shows = screen.controller.sectionName
            crossFade.restart()
        }
    }

    ParallelAnimation {
        id: crossFade
        NumberAnimation {
            target: screen.pageLoader
            property: "opacity"
            to: 1
            duration: 200
        }
        NumberAnimation {
            target: screen.leavingSlot
            property: "opacity"
            to: 0
            duration: 200
        }
        onFinished: screen.leavingSlot.shows = ""
    }

    SettingsSavedNotice {
        anchors.top: page.top
        anchors.topMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 24
        indicator: screen.indicator
    }

    // The pages reach the screen by id, as the delegates above.
    // qmllint disable unqualified
    Component {
        id: generalPage
        SettingsGeneralSection {
            settings: screen.services.settings
            services: screen.services
            sharing: screen.services.sharing
        }
    }
    Component {
        id: downloadsPage
        SettingsDownloadsSection {
            settings: screen.services.settings
            qualityFallback: screen.services.qualityFallback
            playlistSuggestions: screen.services.playlistSuggestions
            onSortingRulesRequested: screen.sortingRulesRequested()
        }
    }
    Component {
        id: filesPage
        SettingsFilesSection {
            settings: screen.services.settings
            services: screen.services
        }
    }
    Component {
        id: playerPage
        SettingsPlayerSection {
            settings: screen.services.settings
            hardwareDecode: screen.services.hardwareDecode
        }
    }
    Component {
        id: browserPage
        SettingsBrowserSection {
            services: screen.services
            searchEngine: screen.services.searchEngine
            adBlock: screen.services.adBlock
            popupBlock: screen.services.popupBlock
            mediaSniffing: screen.services.mediaSniffing
            httpsEnforcement: screen.services.httpsEnforcement
        }
    }
    Component {
        id: advancedPage
        SettingsAdvancedSection {
            settings: screen.services.settings
            services: screen.services
        }
    }
    // qmllint enable unqualified
}
