import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui.Core

// The shell's full-width status banners, one under the other, sorted by
// priority. The shell sets `banners` (an array of {id, icon, message, tone,
// priority, actionLabel, onAction}) on every change, or hands over a `model`
// it fills itself; a banner has no close control and goes when the shell
// stops supplying it.
Item {
    id: stack
    objectName: "app-global-status-banner-stack"
    property alias banners: ownModel.banners
    property AppGlobalBannerModel model: ownModel
    readonly property AppGlobalBannerModel bannerModel: model !== null ? model : ownModel

    implicitHeight: bannerModel.count > 0 ? column.implicitHeight : 0
    visible: bannerModel.count > 0
    Behavior on implicitHeight { NumberAnimation { duration: Theme.duration } }

    AppGlobalBannerModel {
        id: ownModel
    }

    Rectangle {
        // The stack's shadow (elevation 3).
        anchors.fill: column
        anchors.bottomMargin: -3
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.12)
    }

    Column {
        id: column
        width: stack.width

        // The linter of Qt 6.4 takes the ids of this file as unknown inside a delegate.
        // qmllint disable unqualified
        Repeater {
            model: stack.bannerModel.sorted
            delegate: Rectangle {
                id: banner
                required property int index
                required property appGlobalBannerRow modelData
                readonly property string bannerId: modelData.bannerId
                readonly property string icon: modelData.icon
                readonly property string message: modelData.message
                readonly property int tone: modelData.tone
                readonly property string actionLabel: modelData.actionLabel
                readonly property bool hasAction: modelData.hasAction
                readonly property bool isError: tone === AppGlobalBannerTone.Error
                readonly property color foreground: isError ? Theme.scheme.onErrorContainer
                                                            : Theme.dark ? "#FCD34D" : "#92400E"

                objectName: "app-global-banner-" + bannerId
                width: column.width
                implicitHeight: Math.max(40, row.implicitHeight + 8)
                color: isError ? Theme.scheme.errorContainer : Theme.tone.statusWaitingForNetworkContainer
                Accessible.role: Accessible.AlertMessage
                Accessible.name: message

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.withAlpha(banner.foreground, 0.28)
                }

                RowLayout {
                    id: row
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 12
                    AppIcon {
                        name: banner.icon
                        size: 18
                        color: banner.foreground
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: banner.message
                        textStyle: Theme.type.bodyMedium
                        color: banner.foreground
                    }
                    AppButton {
                        visible: banner.hasAction
                        variant: "text"
                        text: banner.actionLabel
                        implicitHeight: 32
                        font: Theme.type.buttonPrimary.font
                        contentItem: Text {
                            text: banner.actionLabel
                            font: Theme.type.buttonPrimary.font
                            color: banner.foreground
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: stack.bannerModel.triggerAction(banner.index)
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
