import QtQuick
import Korvel.Ui

// A PIN or passphrase field: hidden behind "•", no prediction or substitution,
// and digits alone with a numeric keyboard for a PIN.
AppTextField {
    property bool digitsOnly: false

    echoMode: TextInput.Password
    passwordCharacter: "\u2022"
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                      | (digitsOnly ? Qt.ImhDigitsOnly : Qt.ImhNone)
    validator: digitsOnly ? digits : null

    RegularExpressionValidator {
        id: digits
        regularExpression: /[0-9]*/
    }
}
