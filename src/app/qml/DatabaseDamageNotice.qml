import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.App
import Korvel.L10n

// Covers the window while the database file is not a database or is damaged:
// it says so, and sets the file aside for a new database when asked.
Rectangle {
    id: notice
    objectName: "database-damage-notice"
    required property DatabaseRecoveryPrompt prompt
    required property string appName

    readonly property bool fresh: prompt.keptAt !== ""

    color: "#ffffff"
    // Nothing behind the notice takes input while it is up: the keyboard
    // focus moves here from the screen below (its link field among them), and
    // keys other than the focus moves stop here.
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onPressed: function (event) {
        event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: function (wheel) { wheel.accepted = true }
    }
    // A link dropped on the window lands here, where nothing starts it.
    DropArea {
        anchors.fill: parent
    }

    ColumnLayout {
        width: Math.min(parent.width - 64, 480)
        anchors.centerIn: parent
        spacing: 16

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: notice.fresh ? L10n.tr.text("databaseDamage.freshTitle") : L10n.tr.text("databaseDamage.title")
            font.pixelSize: 22
            font.bold: true
            color: "#111827"
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "database-damage-body"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: notice.fresh
                  ? L10n.tr.named("databaseDamage.keptAt", {path: notice.prompt.keptAt})
                  : L10n.tr.named(notice.prompt.problem === DatabaseRecoveryPrompt.NotADatabase
                                  ? "databaseDamage.notADatabase" : "databaseDamage.damaged",
                                  {appName: notice.appName, path: notice.prompt.file})
            color: "#4b5563"
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: notice.prompt.failure !== ""
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.named("databaseDamage.setAsideFailed", {reason: notice.prompt.failure})
            color: "#b91c1c"
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "database-damage-action"
            Layout.alignment: Qt.AlignHCenter
            enabled: !notice.prompt.busy
            text: notice.fresh ? L10n.tr.text("databaseDamage.continue") : L10n.tr.text("databaseDamage.setAside")
            onClicked: notice.fresh ? notice.prompt.dismiss() : notice.prompt.setAside()
        }
    }
}
