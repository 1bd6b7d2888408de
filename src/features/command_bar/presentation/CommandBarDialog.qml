import QtQuick
import Korvel.Ui

// The shared dialog frame, sized by its header, content and footer.
AppDialog {
    implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding + implicitHeaderHeight + implicitFooterHeight
}
