import QtQuick

// One of the settings screen's two page slots, which take turns: the
// current one holds the selected section's page, the other the page that
// fades out after a change of section. Centred at the top of the scrolled
// content, at most 980 px wide.
Loader {
    // The section shown; none once its page has faded out.
    property string shows
    property bool current
    // Only the selected page carries its section's key; a page fading out is no place to look.
    objectName: current ? "settings_page_" + shows : "settings_page_leaving"
    z: current ? 1 : 0
    y: 24
    width: parent ? Math.min(980, parent.width - 48) : 0
    x: parent ? (parent.width - width) / 2 : 0
}
