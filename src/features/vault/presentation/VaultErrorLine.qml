import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.Vault

// Why a vault dialog's last step was refused, in the error colour.
AppText {
    required property vaultDialogError error

    visible: error.shown
    text: error.translated ? L10n.tr.named(error.key, error.arguments) : error.key
    color: Theme.scheme.error
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
}
