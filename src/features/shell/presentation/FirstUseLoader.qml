import QtQuick

// A view read from its file and made the first time it is wanted, then kept.
// Naming the view by its address keeps its types, and the types they use,
// from being read with the file that holds this loader.
Loader {
    id: lazy
    // The view's file; an address relative to the file that sets it.
    required property url view
    // The view's properties as it is made: a JS object of any values, as setSource takes it.
    property var initial: ({})
    property bool wanted: true

    onWantedChanged: lazy.load()
    Component.onCompleted: lazy.load()

    function load() {
        if (lazy.wanted && lazy.status === Loader.Null)
            lazy.setSource(lazy.view, lazy.initial)
    }
}
