import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.CommandBar
import Korvel.CrashSignals
import Korvel.DownloadList
import Korvel.Home
import Korvel.Theme
import Korvel.Ui

// The home screen: the header with the URL field, the update, announcement
// and session-end banners, and the download manager.
Rectangle {
    id: home
    objectName: "home_screen"
    required property HomeManagerModel manager
    // The screen's state in the app; views alone (the gallery, tests) go without.
    property HomeScreenState state: null
    // The banners come from the state; views alone (the gallery, tests) set them.
    property UpdateBannerModel updateBanner: home.state ? home.state.banners.update : null
    property AnnouncementBannerModel announcements: home.state ? home.state.banners.announcement : null
    property SessionEndBannerModel sessionEnd: home.state ? home.state.banners.sessionEnd : null
    // The brand's logo for the update banner.
    property url brandLogoSource
    property alias filterDrawerOpen: managerView.filterDrawerOpen
    signal toggleHistoryDrawer()

    color: Theme.roles.background

    Connections {
        target: home.state
        function onUrlFocusRequested() {
            if (header.item)
                home.state.header.focusFieldRequested(true)
        }
        function onSearchFocusRequested() {
            managerView.focusSearch()
        }
        function onToggleHistoryDrawerRequested() {
            home.toggleHistoryDrawer()
        }
    }

    // Below 620 high the column keeps 620 and scrolls instead of crushing
    // the download manager.
    Flickable {
        id: scroller
        objectName: "home_scroll_column"
        readonly property bool scrolls: home.height < 620
        anchors.fill: parent
        contentWidth: width
        contentHeight: scrolls ? 620 : height
        interactive: scrolls
        clip: scrolls
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {
            policy: scroller.scrolls ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            readonly property bool snug: home.manager.snugMargins
            anchors.fill: parent
            anchors.leftMargin: snug ? 28 : 32
            anchors.topMargin: snug ? 0 : 24
            anchors.rightMargin: (snug ? 28 : 32) + Math.max(0, home.width - 1440)
            anchors.bottomMargin: snug ? 10 : 8
            spacing: 16

            // The Loaders build these components from the screen's own ids. qmllint
            // cannot follow an id into a component, and binding the file's
            // components (ComponentBehavior: Bound) keeps Loader from creating
            // them under Qt 6.4.
            // qmllint disable unqualified
            Loader {
                id: header
                Layout.fillWidth: true
                active: home.state !== null
                visible: active
                sourceComponent: CommandBarHeader {
                    model: home.state.header
                    automation: home.state.automation
                }
            }

            // The banners sit closer to each other than to the header and the manager.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: (home.updateBanner !== null && home.updateBanner.visible)
                         || (home.announcements !== null && home.announcements.visible)
                         || (home.sessionEnd !== null && home.sessionEnd.visible)

                Loader {
                    Layout.fillWidth: true
                    active: home.updateBanner !== null
                    visible: active && home.updateBanner.visible
                    sourceComponent: UpdateBanner {
                        model: home.updateBanner
                        logoSource: home.brandLogoSource
                    }
                }

                Loader {
                    Layout.fillWidth: true
                    active: home.announcements !== null
                    visible: active && home.announcements.visible
                    sourceComponent: AnnouncementBanner {
                        model: home.announcements
                        radius: home.updateBanner ? home.updateBanner.radius : Theme.radius.card
                    }
                }

                Loader {
                    Layout.fillWidth: true
                    active: home.sessionEnd !== null
                    visible: active && home.sessionEnd.visible
                    sourceComponent: SessionEndBanner {
                        model: home.sessionEnd
                    }
                }
            }
            // qmllint enable unqualified

            DownloadManager {
                id: managerView
                manager: home.manager
                actions: home.state ? home.state.managerActions : null
                listController: home.state ? home.state.list : null
                tiktokPost: home.state ? home.state.tiktokPost : null
                library: home.state ? home.state.library : null
                playlists: home.state ? home.state.playlists : null
                viewMode: home.state ? home.state.viewMode : "list"
                onViewModeSelected: function (mode) {
                    if (home.state)
                        home.state.setViewMode(mode)
                }
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    Component.onCompleted: {
        if (!home.state)
            return
        home.state.view = home
        // The linter sees Qt.callLater only as a QJSValue property.
        Qt.callLater(home.state.start) // qmllint disable type
    }
}
