import QtQuick
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The user's support tickets as a table; a row opens its chat.
Rectangle {
    id: page
    // The delegates and inline components below read this page by id.
    // qmllint disable unqualified
    objectName: "tickets-page"
    required property SupportScreenHost host
    readonly property TicketsListModel model: host.makeTickets(page)
    signal back()
    signal openTicket(string ticketId)
    color: Theme.roles.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TicketPageBar {
            onBack: page.back()
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("support.yourTickets")
                weight: Font.Bold
                elide: Text.ElideRight
            }
            AppButton {
                objectName: "tickets-new"
                iconName: "add"
                text: L10n.tr.text("support.newTicket")
                fillColor: Theme.palette.ctaFill
                cornerRadius: Theme.brandId === "murello" ? height / 2 : Theme.brandId === "korvel" ? 3 : 10
                onClicked: page.model.newTicket()
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Item {
                id: body
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 860)
                height: parent.height

                SkeletonList {
                    objectName: "tickets-loading"
                    anchors.fill: parent
                    anchors.margins: 16
                    visible: page.model.state === TicketsListModel.State.Loading
                    count: 8
                    delegate: TicketSkeleton { width: body.width - 32 }
                }
                AppStateView {
                    objectName: "tickets-error"
                    anchors.fill: parent
                    visible: page.model.state === TicketsListModel.State.Failed
                    type: AppStateView.Type.Error
                    iconName: "cloud_off"
                    title: L10n.tr.text("support.loadError")
                    primaryAction: AppButton {
                        objectName: "tickets-retry"
                        variant: "text"
                        iconName: "refresh"
                        text: L10n.tr.text("common.retry")
                        onClicked: page.model.reload()
                    }
                }
                AppStateView {
                    objectName: "tickets-empty"
                    anchors.fill: parent
                    visible: page.model.state === TicketsListModel.State.Ready && table.count === 0
                    type: AppStateView.Type.Empty
                    iconName: "inbox"
                    title: L10n.tr.text("support.noTickets")
                    message: L10n.tr.text("support.noTicketsSubtitle")
                }
                ListView {
                    id: table
                    objectName: "tickets-table"
                    anchors.fill: parent
                    anchors.topMargin: 16
                    visible: page.model.state === TicketsListModel.State.Ready && count > 0
                    clip: true
                    model: page.model
                    headerPositioning: ListView.OverlayHeader
                    header: Rectangle {
                        z: 2
                        width: table.width
                        height: 40
                        color: Theme.roles.surface2
                        BottomBorder {}
                        TicketColumns {
                            status: L10n.tr.text("support.colStatus")
                            subject: L10n.tr.text("support.subject")
                            category: L10n.tr.text("support.category")
                            updated: L10n.tr.text("support.colUpdated")
                            heading: true
                        }
                    }
                    delegate: Rectangle {
                        id: row
                        required property string ticketId
                        required property string subject
                        required property string category
                        required property string status
                        required property color statusColor
                        required property string updated
                        signal clicked()
                        objectName: "ticket_row_" + ticketId
                        width: table.width
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: row.subject
                        Keys.onReturnPressed: row.clicked()
                        Keys.onSpacePressed: row.clicked()
                        onClicked: page.openTicket(row.ticketId)
                        height: 52
                        color: hover.hovered ? Theme.roles.surface3 : Theme.roles.surface2
                        Behavior on color { ColorAnimation { duration: Theme.animationsDisabled ? 0 : 150 } }
                        BottomBorder {}
                        HoverHandler {
                            id: hover
                            cursorShape: Qt.PointingHandCursor
                        }
                        TapHandler { onTapped: row.clicked() }
                        TicketColumns {
                            status: row.status
                            statusColor: row.statusColor
                            subject: row.subject
                            category: row.category
                            updated: row.updated
                        }
                    }
                }
            }
        }
    }

    component BottomBorder: Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.roles.border
    }

    // Status and updated keep 100 px; subject and category share the rest 4:2.
    component TicketColumns: RowLayout {
        id: columns
        property string status
        property color statusColor
        property string subject
        property string category
        property string updated
        property bool heading: false
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Item {
            Layout.preferredWidth: 100
            Layout.fillHeight: true
            AppText {
                visible: columns.heading
                anchors.verticalCenter: parent.verticalCenter
                text: columns.status
                textStyle: Theme.type.bodySmall
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            TicketStatusBadge {
                visible: !columns.heading
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width)
                label: columns.status
                tone: columns.statusColor
                pixelSize: 14
            }
        }
        AppText {
            Layout.fillWidth: true
            Layout.preferredWidth: 4
            text: columns.subject
            textFormat: Text.PlainText
            textStyle: columns.heading ? Theme.type.bodySmall : Theme.type.bodyMedium
            weight: columns.heading ? Font.DemiBold : Font.Bold
            color: columns.heading ? Theme.roles.textSecondary : Theme.roles.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            text: columns.category
            textFormat: Text.PlainText
            textStyle: Theme.type.bodySmall
            weight: columns.heading ? Font.DemiBold : Font.Normal
            color: Theme.roles.textSecondary
            elide: Text.ElideRight
        }
        AppText {
            Layout.preferredWidth: 100
            horizontalAlignment: Text.AlignRight
            text: columns.updated
            textFormat: Text.PlainText
            textStyle: Theme.type.bodySmall
            weight: columns.heading ? Font.DemiBold : Font.Normal
            color: Theme.roles.textSecondary
            elide: Text.ElideRight
        }
    }

    component TicketSkeleton: Rectangle {
        implicitHeight: 64
        color: Theme.roles.surface2
        border.width: 1
        border.color: Theme.roles.border
        radius: Theme.radius.card
        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            SkeletonCircle { size: 28 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                SkeletonLine { Layout.fillWidth: true; implicitHeight: 14 }
                SkeletonLine { lineWidth: 160; implicitHeight: 11 }
            }
            SkeletonBox { implicitWidth: 70; implicitHeight: 22 }
        }
    }
}
