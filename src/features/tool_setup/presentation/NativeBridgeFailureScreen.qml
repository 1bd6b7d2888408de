import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n

// Shown instead of the application when the engine library did not come up.
Rectangle {
    id: screen
    objectName: "native-bridge-failure-screen"
    // The text form of what the start-up threw.
    required property string failureText
    // The brand's product name.
    required property string appName
    // The brand's logo; a plain initial stands in while it cannot be loaded.
    property url logoSource
    // An update that is available and not mandatory.
    property bool updateAvailable: false
    signal updateRequested()
    signal reinstallRequested()
    signal quitRequested()

    color: "#ffffff"

    ScrollView {
        anchors.fill: parent
        anchors.margins: 32
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(parent.width, 440)
            x: (parent.width - width) / 2
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 64
                height: 64
                radius: 12
                clip: true
                color: logo.status === Image.Ready ? "transparent" : "#2563eb"
                Image {
                    id: logo
                    anchors.fill: parent
                    source: screen.logoSource
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
                Text {
                    anchors.centerIn: parent
                    visible: logo.status !== Image.Ready
                    text: screen.appName.charAt(0)
                    color: "white"
                    font.pixelSize: 34
                    font.bold: true
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 32
                horizontalAlignment: Text.AlignHCenter
                text: L10n.tr.text("nativeBridgeFailure.title")
                font.pixelSize: 22
                font.bold: true
                color: "#111827"
                wrapMode: Text.Wrap
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignHCenter
                text: L10n.tr.named("nativeBridgeFailure.body", {appName: screen.appName})
                color: "#4b5563"
                wrapMode: Text.Wrap
            }

            Flow {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 32
                spacing: 16
                Button {
                    objectName: "native-bridge-failure-update"
                    visible: screen.updateAvailable
                    highlighted: true
                    text: L10n.tr.text("update.updateNow")
                    onClicked: screen.updateRequested()
                }
                Button {
                    objectName: "native-bridge-failure-reinstall"
                    highlighted: true
                    text: L10n.tr.text("nativeBridgeFailure.reinstall")
                    onClicked: screen.reinstallRequested()
                }
                Button {
                    objectName: "native-bridge-failure-quit"
                    text: L10n.tr.text("nativeBridgeFailure.quit")
                    onClicked: screen.quitRequested()
                }
            }

            Rectangle {
                objectName: "native-bridge-failure-details"
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.preferredHeight: Math.min(details.implicitHeight + 24, 120)
                radius: 12
                color: "#eef1f5"
                clip: true

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 12
                    contentHeight: details.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    TextEdit {
                        id: details
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        text: screen.failureText
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: "#4b5563"

                        MouseArea {
                            anchors.fill: parent
                            acceptedButtons: Qt.RightButton
                            onClicked: copyMenu.popup()
                        }
                        Menu {
                            id: copyMenu
                            MenuItem {
                                objectName: "native-bridge-failure-copy"
                                text: qsTr("Copy")
                                onTriggered: {
                                    if (details.selectedText.length === 0)
                                        details.selectAll()
                                    details.copy()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
