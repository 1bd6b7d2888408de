pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Korvel.Theme
import Korvel.L10n
import Korvel.Shell

// The navigation rail: brand mark, the brand's destinations, and at the
// bottom settings, the language menu and the light/dark switch. It owns no
// navigation state: it shows the selected index and reports taps.
Item {
    id: rail
    objectName: "left-nav-rail"
    required property AppScaffoldState shell
    property int selectedIndex: 0
    property bool expanded: true
    // The brand's logo mark; the application supplies its artwork.
    property url logoMarkSource
    readonly property navRailPalette railPalette: ShellStyle.railPalette(Theme.dark, Theme.highContrast)
    readonly property bool shortWindow: ShellStyle.shortWindow(Window.window ? Window.window.height : height)
    readonly property bool compact: ShellStyle.compactsInShortWindows && shortWindow
    readonly property int highlighted: shell.railHighlightedIndex(selectedIndex)
    signal destinationTapped(int index)

    width: expanded ? 240 : 72

    Rectangle {
        anchors.fill: parent
        color: rail.railPalette.background
    }
    Rectangle {
        objectName: "rail-edge-rule"
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: rail.railPalette.rule
    }

    Flickable {
        anchors.fill: parent
        anchors.rightMargin: 1
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: column
            width: parent.width
            height: Math.max(rail.height, implicitHeight)
            implicitHeight: top.implicitHeight + bottom.implicitHeight

            Column {
                id: top
                width: parent.width

                Item {
                    objectName: "rail_brand_header"
                    visible: ShellStyle.imageRailBrand
                    width: parent.width
                    height: visible ? (rail.expanded ? 112 : 104) : 8

                    Row {
                        anchors.centerIn: parent
                        spacing: 12
                        Image {
                            objectName: "rail_brand_logo"
                            width: rail.expanded ? 64 : 58
                            height: width
                            source: rail.logoMarkSource
                            fillMode: Image.PreserveAspectFit
                            mipmap: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "rail_brand_wordmark"
                            visible: rail.expanded
                            anchors.verticalCenter: parent.verticalCenter
                            text: Theme.brandName
                            width: Math.min(implicitWidth, rail.width - 64 - 12 - 24)
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: 20
                            font.weight: Font.Bold
                            lineHeight: 1.2
                            color: Theme.roles.text
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        hoverEnabled: true
                        onClicked: rail.destinationTapped(0)
                        Rectangle {
                            anchors.fill: parent
                            color: Theme.withAlpha(Theme.roles.surface3, 0.08)
                            visible: parent.containsMouse
                        }
                    }
                }
                Item {
                    width: 1
                    height: ShellStyle.imageRailBrand ? (rail.shortWindow ? 2 : 24) : 0
                }

                Column {
                    objectName: "rail_primary_destinations"
                    width: parent.width
                    Repeater {
                        model: rail.shell.railPrimaryDestinations
                        delegate: RailItem {
                            required property railItem modelData
                            objectName: "rail-item-" + modelData.index
                            width: rail.width - 1
                            icon: modelData.icon
                            label: L10n.tr.text(modelData.labelKey)
                            selected: rail.highlighted === modelData.index
                            expanded: rail.expanded
                            onTapped: rail.destinationTapped(modelData.index)
                        }
                    }
                }
            }

            Column {
                id: bottom
                anchors.bottom: parent.bottom
                width: parent.width

                RailDivider { compact: rail.compact; color: rail.railPalette.rule }
                Repeater {
                    model: rail.shell.railBottomDestinations
                    delegate: RailItem {
                        required property railItem modelData
                        objectName: "rail-item-" + modelData.index
                        width: rail.width - 1
                        icon: modelData.icon
                        label: L10n.tr.text(modelData.labelKey)
                        selected: rail.highlighted === modelData.index
                        expanded: rail.expanded
                        compact: rail.compact
                        onTapped: rail.destinationTapped(modelData.index)
                    }
                }
                RailDivider { compact: rail.compact; color: rail.railPalette.rule }
                RailItem {
                    id: languageItem
                    objectName: "rail_language_picker"
                    width: rail.width - 1
                    icon: "translate"
                    label: L10n.languageName
                    trailingIcon: "expand_more"
                    tooltipText: L10n.tr.text("settings.language") + ": " + L10n.languageName
                    expanded: rail.expanded
                    compact: rail.compact
                    onTapped: {
                        if (rail.languageMenu === null)
                            rail.languageMenu = languageMenuMaker.createObject(rail)
                        rail.languageMenu.popup(languageItem, languageItem.width, languageItem.height - 320)
                    }
                }
                RailItem {
                    objectName: "rail_theme_switch"
                    width: rail.width - 1
                    icon: Theme.dark ? "light_mode" : "dark_mode"
                    label: L10n.tr.text(Theme.dark ? "settings.themeLight" : "settings.themeDark")
                    expanded: rail.expanded
                    compact: rail.compact
                    onTapped: rail.shell.switchTheme(!Theme.dark)
                }
                Item {
                    width: 1
                    height: ShellStyle.railMetrics(rail.compact).bottomSpacer
                }
            }
        }
    }

    // Made the first time it opens: each language's name is in its own
    // script, and laying them out reads a font for each.
    property Menu languageMenu: null
    Component {
        id: languageMenuMaker
        Menu {
            margins: Theme.popupMargin
            objectName: "rail-language-menu"
            Repeater {
                model: L10n.languages
                delegate: MenuItem {
                    required property string code
                    required property string name
                    required property bool current
                    // The 15 fit the window's height clear of its edges.
                    height: 44
                    text: (current ? "\u2713  " : "     ") + name
                    onTriggered: if (!current) L10n.setLanguage(code)
                }
            }
        }
    }
}
