import QtQuick
import QtQuick.Layouts
import Korvel.CrashSignals
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The dates of the user's crashes that the offered update fixes.
ColumnLayout {
    id: block
    objectName: "update-fix-block"
    required property UpdateFixBlockModel model
    // Larger text under the home screen's update banner.
    property bool emphasized: false
    readonly property font textFont: emphasized
                                     ? Qt.font({ family: Theme.type.bodySmall.font.family, pixelSize: 14,
                                                 weight: Font.Medium })
                                     : Theme.type.bodySmall.font
    visible: model.visible
    spacing: 2

    AppText {
        Layout.fillWidth: true
        text: L10n.tr.text("signals.update.heading")
        font.family: block.textFont.family
        font.pixelSize: block.textFont.pixelSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    // The delegate reads the block by id, which the linter of Qt 6.4 cannot follow.
    // qmllint disable unqualified
    Repeater {
        model: block.model.bullets
        delegate: AppText {
            required property string modelData
            Layout.fillWidth: true
            Layout.leftMargin: 12
            text: modelData
            font: block.textFont
            lineHeight: block.emphasized ? 1.5 : 1.0
            wrapMode: Text.Wrap
        }
    }
    // qmllint enable unqualified
    AppText {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        visible: text.length > 0
        text: block.model.more
        font: block.textFont
        wrapMode: Text.Wrap
    }
}
