import QtQuick
import QtQuick.Window
import Korvel.Theme
import Korvel.Ui
import Korvel.Ui.Core
import Korvel.L10n
import Korvel.Shell

// The main window's shell: the rail beside the top strip over the content,
// one destination at a time over a home screen that lives as long as the
// shell, the right panel, the history drawer, the drop highlight and the
// global banners.
Item {
    id: scaffold
    objectName: "app-scaffold"
    required property AppScaffoldState shell
    // The persistent home screen; the application sets the real one.
    property Component homeComponent: homePlaceholder
    // The browser destination, given by the application, which alone loads the web engine.
    property Component browserComponent: null
    // The downloads history for destinations without a screen of their own;
    // the application sets the real one.
    property Component historyComponent: placeholderDestination
    // The sorting rules screen, given by the application.
    property Component sortingRulesComponent: placeholderDestination
    // Destinations 1 and 2 in a brand with Explore or Following.
    property Component exploreComponent: null
    // The strip's trailing action and the side panel it opens, both given
    // by the application.
    property Component stripAction: null
    property Component sidePanel: null
    // The players over the content: none until the application gives them.
    property Component playbackOverlays: null
    // The history drawer's contents: the wrapper's placeholder until given.
    property Component historyDrawerContent: null
    // The right panel's view of one download; the panel's placeholder without it.
    property Component downloadDetail: null
    // The right panel's view of one execution; the panel's placeholder without it.
    property Component executionDetail: null
    // The studio, given by the application; built on its first visit, then kept alive.
    property Component studioComponent: null
    // The library explorer of the folders destination, given by the
    // application where the brand has library destinations.
    property Component libraryComponent: null
    // The support destination, given by the application.
    property Component supportComponent: null
    property Component assistantComponent: null
    // The brand's logo mark, from the application's artwork.
    property url logoMarkSource

    readonly property int destination: shell.destination
    readonly property bool railExpanded: width >= 1120

    Component.onCompleted: {
        shell.window = Window.window
        shell.start()
    }

    Binding {
        target: Theme
        property: "dark"
        value: scaffold.shell.darkTheme
    }

    Connections {
        target: scaffold.shell
        function onDestinationFocusRequested() {
            destinationBoundary.forceActiveFocus()
        }
        function onToastRequested(tone, message, durationMs) {
            switch (tone) {
            case "success": AppSnackBar.success(message); break
            case "error": AppSnackBar.error(message); break
            case "info": AppSnackBar.info(message); break
            default: AppSnackBar.warning(message)
            }
        }
        function onConfirmationRequested(id, title, message, confirmLabel, overUpdateGate) {
            (overUpdateGate ? gateQuestion : question).ask(id, title, message, confirmLabel)
        }
    }

    AppWindowFrame {
        anchors.fill: parent
        showBorder: scaffold.shell.showFrameBorder

        DropArea {
            id: dropTarget
            anchors.fill: parent
            onEntered: scaffold.shell.dropHighlight = true
            onExited: scaffold.shell.dropHighlight = false
            onDropped: function (drop) {
                let items = []
                if (drop.hasUrls) {
                    // A file's address stays encoded: the shell reads its name's own bytes.
                    for (let i = 0; i < drop.urls.length; ++i)
                        items.push(drop.urls[i].toString())
                } else if (drop.hasText) {
                    items.push(drop.text.trim())
                }
                drop.accept()
                scaffold.shell.handleDrop(items)
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase
        }

        LeftNavRail {
            id: rail
            shell: scaffold.shell
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            expanded: scaffold.railExpanded
            selectedIndex: scaffold.destination
            logoMarkSource: scaffold.logoMarkSource
            onDestinationTapped: function (index) { scaffold.shell.handleNavigationTap(index) }
        }

        WindowTopStrip {
            id: strip
            anchors.left: rail.right
            anchors.right: parent.right
            anchors.top: parent.top
            showBrandBox: scaffold.shell.usesFullWidthTopStrip
            trailingAction: scaffold.stripAction
            onBrandTapped: scaffold.shell.handleNavigationTap(0)
        }

        Loader {
            objectName: "shell-side-panel"
            anchors.right: parent.right
            anchors.top: strip.bottom
            anchors.bottom: parent.bottom
            z: 2
            sourceComponent: scaffold.sidePanel
        }

        Column {
            id: contentColumn
            anchors.left: rail.right
            anchors.right: parent.right
            anchors.top: strip.bottom
            anchors.bottom: parent.bottom

            Item {
                id: contentArea
                objectName: "shell-content-area"
                width: contentColumn.width
                height: contentColumn.height - banners.height
                clip: true
                readonly property contentAreaLayout layout: scaffold.shell.contentLayout(width, scaffold.destination,
                                                                             scaffold.shell.rightPanel.hasContent,
                                                                             scaffold.shell.batchSelectionEmpty)

                FocusScope {
                    id: destinationBoundary
                    objectName: "app-destination-route-semantics"
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: parent.width - contentArea.layout.contentRightInset
                    enabled: !contentArea.layout.overlay
                    activeFocusOnTab: false
                    Accessible.role: Accessible.Pane
                    Accessible.name: scaffold.shell.appDestinationSemanticLabel(scaffold.destination)

                    // One screen per destination index, made anew when the index changes.
                    Item {
                        id: switcher
                        objectName: "destination-switcher"
                        width: parent.width
                        height: parent.height
                        // Components below reach the scaffold by id: the linter cannot follow
                        // an id into a component, and binding the file's components
                        // (ComponentBehavior: Bound) keeps Loader from creating them under Qt 6.4.
                        // qmllint disable unqualified
                        Repeater {
                            model: scaffold.destination !== 0 && scaffold.destination !== 3000
                                   && !(scaffold.destination === 3 && scaffold.studioComponent) ? [scaffold.destination] : []
                            delegate: Loader {
                                id: destinationLoader
                                required property int modelData
                                width: switcher.width
                                height: switcher.height
                                Component.onCompleted: {
                                    // Settings and about are read from their files on their first visit.
                                    if (modelData === 1000)
                                        destinationLoader.setSource(Qt.resolvedUrl("SettingsDestination.qml"),
                                                                    {scaffoldState: scaffold.shell})
                                    else if (modelData === 1014)
                                        destinationLoader.setSource(Qt.resolvedUrl("AboutDestination.qml"),
                                                                    {scaffoldState: scaffold.shell})
                                    else
                                        destinationLoader.sourceComponent = modelData === 2000 && scaffold.supportComponent
                                            ? scaffold.supportComponent
                                            : modelData === 2001 && scaffold.assistantComponent ? scaffold.assistantComponent
                                            : modelData === 1011 ? scaffold.sortingRulesComponent
                                            : (modelData === 1017 || modelData === 1018) && scaffold.libraryComponent ? scaffold.libraryComponent
                                            : (modelData === 1 || modelData === 2) && scaffold.exploreComponent ? scaffold.exploreComponent
                                            : scaffold.shell.showsDownloadsHistoryScreen(modelData)
                                            ? scaffold.historyComponent : placeholderDestination
                                    switchIn.restart()
                                }
                            }
                        }
                        // qmllint enable unqualified
                    }
                    ParallelAnimation {
                        id: switchIn
                        NumberAnimation {
                            target: switcher
                            property: "opacity"
                            from: 0
                            to: 1
                            duration: Theme.duration
                            easing.type: Easing.OutCubic
                        }
                        NumberAnimation {
                            target: switcher
                            property: "y"
                            from: switcher.height * Theme.slideFraction
                            to: 0
                            duration: Theme.duration
                            easing.type: Easing.OutCubic
                        }
                    }

                    // Kept alive under every other destination.
                    Loader {
                        id: homeHost
                        objectName: "home-screen-host"
                        anchors.fill: parent
                        sourceComponent: scaffold.homeComponent
                        visible: scaffold.destination === 0
                        enabled: visible
                        onLoaded: scaffold.shell.homeScreen = item
                    }

                    // Built on the first visit, then kept alive.
                    Loader {
                        id: studioHost
                        objectName: "studio-host"
                        property bool visited: false
                        anchors.fill: parent
                        active: scaffold.studioComponent !== null && (visited || scaffold.destination === 3)
                        visible: scaffold.destination === 3
                        enabled: visible
                        sourceComponent: scaffold.studioComponent
                        onLoaded: visited = true
                    }

                    // Built on the first visit, then kept alive.
                    Loader {
                        objectName: "browser-host"
                        anchors.fill: parent
                        active: scaffold.shell.browserVisited || scaffold.destination === 3000
                        visible: scaffold.destination === 3000
                        enabled: visible
                        sourceComponent: scaffold.browserComponent
                    }
                }

                Rectangle {
                    objectName: "right-panel-scrim"
                    anchors.fill: parent
                    visible: contentArea.layout.overlay
                    color: Theme.withAlpha(Theme.scheme.scrim.a > 0 ? Theme.scheme.scrim : "black", 0.15)
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr.text("common.close")
                    MouseArea {
                        anchors.fill: parent
                        onClicked: scaffold.shell.rightPanel.showQuickStart()
                    }
                }

                Loader {
                    objectName: "right-panel-host"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: contentArea.layout.panelWidth
                    active: contentArea.layout.panelHosted
                    visible: contentArea.layout.panelVisible
                    // A component reading the scaffold by id, as above.
                    // qmllint disable unqualified
                    sourceComponent: Component {
                        RightPanel {
                            notifier: scaffold.shell.rightPanel
                            panelVisible: contentArea.layout.panelVisible
                            Component.onCompleted: {
                                if (scaffold.downloadDetail !== null)
                                    downloadDetail = scaffold.downloadDetail
                                if (scaffold.executionDetail !== null)
                                    executionDetail = scaffold.executionDetail
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            AppGlobalStatusBannerStack {
                id: banners
                width: contentColumn.width
                model: scaffold.shell.statusBanners
            }
        }

        HistoryDrawerWrapper {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 40
            anchors.bottom: parent.bottom
            isOpen: scaffold.shell.historyDrawerOpen
            onCloseRequested: scaffold.shell.closeHistoryDrawer()
            Component.onCompleted: {
                if (scaffold.historyDrawerContent !== null)
                    drawerContent = scaffold.historyDrawerContent
            }
        }

        // The floating players and the full player, above the content and
        // below the strip; the application gives them.
        Loader {
            objectName: "shell-playback-overlays"
            anchors.fill: parent
            anchors.topMargin: 40
            anchors.leftMargin: rail.width
            active: scaffold.playbackOverlays !== null
            sourceComponent: scaffold.playbackOverlays
        }

        Rectangle {
            objectName: "drop-highlight"
            anchors.fill: parent
            visible: scaffold.shell.dropHighlight && scaffold.destination !== 3
            color: Theme.withAlpha(Theme.roles.accent, 0.12)

            Rectangle {
                anchors.centerIn: parent
                width: hint.implicitWidth + 96
                height: hint.implicitHeight + 64
                radius: scaffold.shell.dropHighlightRadius
                color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface
                border.width: 2
                border.color: Theme.roles.accent

                Column {
                    id: hint
                    anchors.centerIn: parent
                    spacing: 12
                    RailIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "download"
                        size: 48
                        color: Theme.roles.accent
                    }
                    Text {
                        text: L10n.tr.text("dragDrop.hint")
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: Theme.roles.text
                    }
                }
            }
        }
    }

    // The window's shortcuts are matched by key position in the keyboard service.

    component ShellQuestion: AppConfirmDialog {
        id: questionDialog
        property int questionId: 0
        function ask(id: int, title: string, message: string, confirmLabel: string) {
            questionDialog.questionId = id
            questionDialog.title = title
            questionDialog.message = message
            questionDialog.confirmLabel = confirmLabel
            questionDialog.open()
        }
        cancelLabel: L10n.tr.text("common.cancel")
        onAnswered: function (confirmed) { scaffold.shell.answerConfirmation(questionDialog.questionId, confirmed) }
    }
    ShellQuestion {
        id: question
    }
    // The quit questions must be answerable while the mandatory update gate,
    // whose layer stacks at 5000, covers everything else.
    ShellQuestion {
        id: gateQuestion
        objectName: "shell-question-over-update-gate"
        z: 5001
    }

    // Components reading the scaffold by id, as above.
    // qmllint disable unqualified
    Component {
        id: placeholderDestination
        PlaceholderDestination {
            index: scaffold.destination
            title: scaffold.shell.appDestinationSemanticLabel(scaffold.destination)
        }
    }
    Component {
        id: homePlaceholder
        HomeScreenPlaceholder {
            logoMarkSource: scaffold.logoMarkSource
        }
    }
    // qmllint enable unqualified
}
