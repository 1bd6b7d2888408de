import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.ToolSetup
import Korvel.L10n
import Korvel.Ui

// First-run tool setup: hero, title, overall progress and, on failure, the
// reason with its hint, Retry and Contact support.
Rectangle {
    id: screen
    objectName: "binary-setup-screen"
    required property BinarySetupNotifier setup
    // The brand's product name.
    required property string appName
    property bool illustrated: false
    property bool dark: false
    readonly property int visualState: setup.visualState
    readonly property string title: {
        switch (visualState) {
        case BinarySetupNotifier.Failed: return L10n.tr.text("firstRunSetup.failed")
        case BinarySetupNotifier.Limited: return L10n.tr.text("firstRunSetup.completeWithLimits")
        case BinarySetupNotifier.Complete: return L10n.tr.text("firstRunSetup.complete")
        default: return L10n.tr.named("firstRunSetup.title", {appName: appName})
        }
    }
    readonly property string subtitle: {
        switch (visualState) {
        case BinarySetupNotifier.Failed:
            return setup.errorCode === "" || setup.errorCode === "unknown"
                    ? L10n.tr.text("firstRunSetup.failureHint") : setup.hint
        case BinarySetupNotifier.Limited: return L10n.tr.text("firstRunSetup.limitsHint")
        case BinarySetupNotifier.Complete: return L10n.tr.named("firstRunSetup.opening", {appName: appName})
        default: return L10n.tr.text("firstRunSetup.preparing")
        }
    }

    color: dark ? "#101318" : "#ffffff"

    MurelloSetupBackground {
        anchors.fill: parent
        visible: screen.illustrated
        dark: screen.dark
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 440)
        spacing: 0

        Loader {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 32
            sourceComponent: screen.illustrated ? illustratedHero : plainHero
        }

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            objectName: "binary-setup-title"
            text: screen.title
            font.pixelSize: 22
            font.bold: true
            color: screen.dark ? "#f1f3f7" : "#111827"
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "binary-setup-subtitle"
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            text: screen.subtitle
            color: screen.dark ? "#aab1bd" : "#4b5563"
            wrapMode: Text.Wrap
        }

        // What each tool that could not be installed is needed for.
        Column {
            objectName: "binary-setup-skipped-tools"
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: screen.visualState === BinarySetupNotifier.Limited && screen.setup.skippedTools.length > 0
            spacing: 6

            Repeater {
                model: screen.setup.skippedTools
                delegate: Label {
                    required property skippedTool modelData
                    width: parent ? parent.width : 0
                    horizontalAlignment: Text.AlignHCenter
                    text: L10n.tr.named("firstRunSetup.missingToolLine",
                                        {tool: modelData.name, purpose: L10n.tr.text(modelData.purposeKey)})
                    // qmllint disable unqualified
                    color: screen.dark ? "#d5dae2" : "#1f2937"
                    // qmllint enable unqualified
                    wrapMode: Text.Wrap
                }
            }
        }

        Item {
            id: status
            objectName: screen.visualState === BinarySetupNotifier.Failed ? "binary-setup-error"
                       : screen.visualState === BinarySetupNotifier.Limited ? "binary-setup-limited" : "binary-setup-status"
            Layout.fillWidth: true
            Layout.topMargin: 28
            implicitHeight: content.implicitHeight
            Accessible.role: Accessible.StatusBar
            Accessible.name: screen.subtitle

            ColumnLayout {
                id: content
                width: parent.width
                spacing: 8

                AppStockProgressBar {
                    objectName: "binary-setup-progress"
                    Layout.fillWidth: true
                    visible: screen.visualState === BinarySetupNotifier.Preparing
                    busy: screen.setup.indeterminate
                    value: screen.setup.progress
                    background: Rectangle {
                        implicitHeight: 8
                        radius: 4
                        color: screen.dark ? "#2a2f38" : "#e5e7eb"
                    }
                }

                Label {
                    objectName: "binary-setup-complete-icon"
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.visualState === BinarySetupNotifier.Complete
                    text: "✔"
                    color: "#16a34a"
                    font.pixelSize: 36
                }

                Label {
                    Layout.fillWidth: true
                    visible: screen.visualState === BinarySetupNotifier.Failed
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.setup.errorText
                    color: "#b91c1c"
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }

                Button {
                    objectName: "binary-setup-retry"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    visible: screen.visualState === BinarySetupNotifier.Failed
                    focus: visible
                    highlighted: true
                    text: "⟳ " + L10n.tr.text("common.retry")
                    enabled: screen.setup.canRetry
                    onClicked: screen.setup.retry()
                }

                Button {
                    objectName: "binary-setup-contact-support"
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.visualState === BinarySetupNotifier.Failed
                    flat: true
                    text: L10n.tr.text("firstRunSetup.contactSupport")
                    onClicked: screen.setup.contactSupport()
                }

                Flow {
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.visualState === BinarySetupNotifier.Limited
                    spacing: 12
                    Button {
                        objectName: "binary-setup-retry-optional"
                        text: "⟳ " + L10n.tr.text("common.retry")
                        enabled: screen.setup.canRetry
                        onClicked: screen.setup.retry()
                    }
                    Button {
                        objectName: "binary-setup-continue"
                        highlighted: true
                        text: L10n.tr.text("firstRunSetup.continue")
                        enabled: screen.setup.canContinue
                        onClicked: screen.setup.continueWithout()
                    }
                }
            }
        }
    }

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    Component {
        id: plainHero
        SetupHeroMark {
            dark: screen.dark
            initial: screen.appName.charAt(0)
        }
    }
    Component {
        id: illustratedHero
        MurelloSetupArtwork { dark: screen.dark }
    }
    // qmllint enable unqualified
}
