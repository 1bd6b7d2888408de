import QtQuick
import QtQuick.Templates as T
import Korvel.Theme
import Korvel.Ui.Core

// Every dialog of the application: themed frame, dimmed barrier, and the
// toast host told while it is open so toasts move clear of it.
T.Dialog {
    id: control
    property real minimumWidth: 360
    property real maximumWidth: 540

    parent: T.Overlay.overlay
    x: Math.round((parent ? parent.width - width : 0) / 2)
    y: Math.round((parent ? parent.height - height : 0) / 2)
    // The templates leave the implicit size to the style.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding
                             + (header && header.visible ? implicitHeaderHeight + spacing : 0)
                             + (footer && footer.visible ? implicitFooterHeight + spacing : 0))
    width: Math.max(minimumWidth, Math.min(maximumWidth, implicitContentWidth + leftPadding + rightPadding,
                                           (parent ? parent.width : maximumWidth) - 80))
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight + 48) - 48)
    padding: 24
    topPadding: 20
    modal: true
    focus: true

    // Stock controls inside read the theme's colours.
    palette.window: Theme.roles.surface1
    palette.windowText: Theme.roles.text
    palette.text: Theme.roles.text
    palette.base: Theme.roles.surface2
    palette.button: Theme.roles.surface2
    palette.buttonText: Theme.roles.text
    palette.highlight: Theme.roles.accent
    palette.highlightedText: Theme.roles.onAccent
    palette.placeholderText: Theme.roles.textMuted

    PopupMirroring {
        popup: control
    }

    onOpened: AppSnackBar.dialogOpened()
    onClosed: AppSnackBar.dialogClosed()

    header: AppText {
        visible: control.title.length > 0
        text: control.title
        textStyle: Theme.type.titleLarge
        leftPadding: 24
        rightPadding: 24
        topPadding: 24 + halfLeading
    }

    background: Rectangle {
        radius: Theme.radius.dialog
        color: Theme.roles.surface1
        border.width: Theme.highContrast ? 1 : 0
        border.color: Theme.roles.outline

        Elevation {
            radius: Theme.radius.dialog
            offset: 4
            spread: 12
            strength: Theme.dark || Theme.highContrast ? 0.5 : 0.22
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }
}
