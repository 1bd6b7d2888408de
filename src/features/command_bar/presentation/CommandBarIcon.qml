import QtQuick
import Korvel.Ui

// The command bar and its dialogs draw the shared icons; their names are in
// the shared glyph table.
AppIcon {
}
