import QtQuick
import Korvel.Theme
import Korvel.Ui

// The muted hint line under an option.
AppText {
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    textStyle: Theme.type.bodySmall
    color: Theme.roles.textMuted
}
