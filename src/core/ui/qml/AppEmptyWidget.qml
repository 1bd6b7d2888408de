import QtQuick

// The empty state of a list.
AppStateView {
    type: AppStateView.Type.Empty
}
