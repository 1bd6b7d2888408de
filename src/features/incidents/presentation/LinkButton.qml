import QtQuick
import Korvel.Ui

// A text button with a small icon before its label.
AppButton {
    variant: "text"
    leftPadding: 4
    rightPadding: 8
    implicitHeight: 32
}
