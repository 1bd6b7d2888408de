import QtQuick
import Korvel.CommandBar
import QtQuick.Dialogs

// The system folder dialog over the model of one choice.
FolderDialog {
    id: dialog
    required property FolderPickerModel model
    title: model.title
    currentFolder: model.startFolder
    onAccepted: model.accept(selectedFolder)
    onRejected: model.dismiss()
}
