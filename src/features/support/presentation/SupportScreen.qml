import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The support destination's body: the recent problems and the help centre.
Item {
    id: screen
    // The delegates and page components below read this view by id.
    // qmllint disable unqualified
    objectName: "support-screen"
    required property SupportScreenHost host
    // One per visit: the tab is decided again when the destination is built anew.
    readonly property SupportScreenModel model: host.makeScreen(screen)
    readonly property int groupCount: model.failures.length

    // The tickets list and a ticket's chat stand over the screen; back pops them.
    StackView {
        id: pages
        objectName: "support-pages"
        anchors.fill: parent
        initialItem: home
    }

    function openTickets() {
        pages.push(ticketsPage)
    }

    Component {
        id: ticketsPage
        TicketsListPage {
            host: screen.host
            onBack: pages.pop()
            onOpenTicket: ticketId => pages.push(chatPage, {ticketId: ticketId})
        }
    }

    Component {
        id: chatPage
        TicketChatPage {
            host: screen.host
            onBack: pages.pop()
        }
    }

    ColumnLayout {
        id: home
        spacing: 16

        SupportTabs {
            Layout.fillWidth: screen.model.rowPages
            problems: screen.model.problemsTab
            groupCount: screen.groupCount
            underlined: screen.model.rowPages
            onChosen: problems => screen.model.problemsTab = problems
        }

        ScrollView {
            id: scroller
            objectName: "support-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            Loader {
                width: scroller.availableWidth
                // Keyed by the tab, so switching starts at the top.
                sourceComponent: screen.model.problemsTab ? problemsPage : helpPage
                onLoaded: scroller.ScrollBar.vertical.position = 0
            }
        }
    }

    Component {
        id: problemsPage
        ColumnLayout {
            spacing: 12
            PageHeader {
                visible: !screen.model.rowPages
                title: L10n.tr.text("support.problemsTitle")
                subtitle: L10n.tr.text("support.problemsSubtitle")
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                AppText {
                    text: L10n.tr.text("support.recentProblems")
                    weight: Font.Bold
                }
                AppText {
                    Layout.fillWidth: true
                    visible: screen.groupCount > 0
                    text: screen.groupCount
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textMuted
                }
                AppButton {
                    objectName: "support-dismiss-all"
                    visible: screen.groupCount > 0
                    variant: "text"
                    text: L10n.tr.text("support.dismissAll")
                    onClicked: screen.model.dismissAll()
                }
            }
            Rectangle {
                objectName: "support-all-clear"
                visible: screen.groupCount === 0
                Layout.fillWidth: true
                implicitHeight: clearRow.implicitHeight + 32
                radius: Theme.radius.card
                color: Theme.roles.surface2
                border.width: 1
                border.color: Theme.dark ? Theme.palette.homeDarkBorderStrong : Qt.alpha(Theme.roles.border, 0.78)
                RowLayout {
                    id: clearRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "check_circle"
                        color: "#15803D"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: L10n.tr.text("support.nothingFailed")
                            weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: L10n.tr.text("support.nothingFailedHint")
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
            Repeater {
                model: screen.model.rowPages ? [] : screen.model.failures
                delegate: SupportFailureCardView {
                    required property supportFailureCard modelData
                    Layout.fillWidth: true
                    failure: modelData
                    model: screen.model
                }
            }
            // Rows stand directly below each other.
            Column {
                id: rowList
                Layout.fillWidth: true
                visible: screen.model.rowPages && screen.groupCount > 0
                Repeater {
                    model: screen.model.rowPages ? screen.model.failures : []
                    delegate: SupportFailureRowView {
                        required property supportFailureCard modelData
                        width: rowList.width
                        failure: modelData
                        model: screen.model
                    }
                }
            }
            AppButton {
                objectName: "support-restore-dismissed"
                visible: screen.model.dismissedCount > 0
                variant: "text"
                text: L10n.tr.positional("support.restoreDismissed", [screen.model.dismissedCount])
                onClicked: screen.model.restoreDismissed()
            }
        }
    }

    Component {
        id: helpPage
        ColumnLayout {
            id: help
            spacing: 0
            PageHeader {
                visible: !screen.model.rowPages
                title: L10n.tr.text("support.helpCentreTitle")
                subtitle: L10n.tr.text("support.helpCentreSubtitle")
            }
            GridLayout {
                id: quickHelp
                objectName: "support-quick-help"
                Layout.fillWidth: true
                Layout.topMargin: screen.model.rowPages ? 0 : 20
                // A row from 720 px, a column below.
                columns: width >= 720 ? 3 : 1
                columnSpacing: 12
                rowSpacing: 12
                SupportQuickHelpCard {
                    rowStyle: screen.model.rowPages
                    objectName: "support-quick-failed"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    iconName: "error_outline"
                    title: L10n.tr.text("support.quickFailedTitle")
                    body: screen.groupCount > 0 ? L10n.tr.cldrPlural("support.quickFailedBodyCount", screen.groupCount,
                                                                    {count: screen.groupCount})
                                                : L10n.tr.text("support.quickFailedBody")
                    onActivated: screen.model.problemsTab = true
                }
                SupportQuickHelpCard {
                    rowStyle: screen.model.rowPages
                    objectName: "support-quick-settings"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    iconName: "tune"
                    title: L10n.tr.text("support.quickSettingsTitle")
                    body: L10n.tr.text("support.quickSettingsBody")
                    onActivated: screen.model.openSettings()
                }
                SupportQuickHelpCard {
                    rowStyle: screen.model.rowPages
                    objectName: "support-quick-tickets"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    iconName: "support_agent"
                    title: L10n.tr.text("support.yourTickets")
                    body: L10n.tr.text("support.newTicketDesc")
                    onActivated: screen.openTickets()
                }
            }
            SupportFaqSection {
                Layout.fillWidth: true
                Layout.topMargin: 32
                faq: screen.model.faq
                onHighlightedRowReady: row => Qt.callLater(() => {
                    const y = row.mapToItem(help, 0, 0).y - scroller.height * 0.1
                    const range = Math.max(1, help.height - scroller.height)
                    scroller.ScrollBar.vertical.position = Math.max(0, Math.min(y, range)) / help.height
                })
            }
            AppText {
                Layout.topMargin: 32
                text: L10n.tr.text("support.stillStuck")
                weight: Font.Bold
            }
            Rectangle {
                objectName: "support-contact-card"
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: contactColumn.implicitHeight + 32
                radius: Theme.radius.card
                color: Theme.roles.surface2
                border.width: 1
                border.color: Theme.dark ? Theme.palette.homeDarkBorderStrong : Qt.alpha(Theme.roles.border, 0.78)
                ColumnLayout {
                    id: contactColumn
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    AppText {
                        Layout.fillWidth: true
                        text: L10n.tr.text("support.newTicketDesc")
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textSecondary
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        AppButton {
                            objectName: "support-new-ticket"
                            iconName: "add"
                            text: L10n.tr.text("support.newTicket")
                            onClicked: screen.model.newTicket()
                        }
                        AppButton {
                            objectName: "support-your-tickets"
                            variant: "outlined"
                            iconName: "inbox"
                            text: L10n.tr.text("support.yourTickets")
                            onClicked: screen.openTickets()
                        }
                        AppButton {
                            objectName: "support-open-assistant"
                            variant: "outlined"
                            iconName: "auto_awesome"
                            text: L10n.tr.text("navigation.assistant")
                            onClicked: screen.model.openAssistant()
                        }
                        AppButton {
                            objectName: "support-write-to-us"
                            variant: "text"
                            iconName: "email"
                            foreground: Theme.roles.textMuted
                            text: L10n.tr.text("support.writeToUs")
                            onClicked: screen.model.writeToUs()
                        }
                    }
                }
            }
        }
    }

    component PageHeader: ColumnLayout {
        id: header
        objectName: "support-page-header"
        property string title
        property string subtitle
        Layout.fillWidth: true
        spacing: 4
        AppText {
            Layout.fillWidth: true
            text: header.title
            textStyle: Theme.type.headlineSmall
            weight: Font.Bold
            wrapMode: Text.Wrap
        }
        AppText {
            Layout.fillWidth: true
            text: header.subtitle
            color: Theme.roles.textMuted
            lineHeight: 1.5
            wrapMode: Text.Wrap
        }
    }
}
