import QtQuick
import QtWebChannel
import QtWebEngine
import Korvel.Browser

// One web view on the shared profile, reporting to its controller. It
// follows only web addresses, grants no permission, refuses every bad
// certificate and saves nothing on its own.
Item {
    id: frame
    required property AppWebViewController controller
    // Shown and wanted: a hidden view is frozen, its scripts and timers stopped.
    property bool shown: true
    property bool popupBlocking: true
    // Whether a page's script may open a window, a page may take the view
    // full screen, and media may play before a press on the page.
    property bool scriptWindows: true
    property bool fullScreenAllowed: false
    property bool playsWithoutGesture: false
    readonly property bool fullScreen: view.isFullScreen
    readonly property bool canGoBack: view.canGoBack
    readonly property bool canGoForward: view.canGoForward
    readonly property string title: view.title
    // The shown address; setting it loads the page, as a link would.
    property alias url: view.url
    // A window a page opens, as the owner opens it (a tab).
    signal popupRequested(url address)
    // The answer to findText: the matches and the one shown, from 1.
    signal findTextFinished(int matches, int active)

    function goBack() { view.goBack() }
    function goForward() { view.goForward() }
    function stop() { view.stop() }
    function leaveFullScreen() { view.fullScreenCancelled() }
    function findText(text: string, backward: bool) {
        view.findText(text, backward ? WebEngineView.FindBackward : 0)
    }

    visible: frame.shown

    WebEngineView {
    id: view
    anchors.fill: parent
    readonly property AppWebViewController controller: frame.controller
    profile: frame.controller.profile as WebEngineProfile
    url: frame.controller.initialUrl
    visible: frame.shown
    // Frozen once its owner hides it and it is no longer drawn: the engine
    // refuses to freeze a visible page.
    lifecycleState: frame.shown || view.visible ? WebEngineView.LifecycleState.Active
                                                : WebEngineView.LifecycleState.Frozen
    settings.javascriptCanOpenWindows: frame.scriptWindows
    settings.fullScreenSupportEnabled: frame.fullScreenAllowed
    settings.playbackRequiresUserGesture: !frame.playsWithoutGesture
    onFullScreenRequested: function(request) {
        if (frame.fullScreenAllowed)
            request.accept()
        else
            request.reject()
    }
    onFindTextFinished: function(result) { frame.findTextFinished(result.numberOfMatches, result.activeMatch) }

    // The page agent's bridge: only scripts of the application's world
    // reach the channel; the page's own world has no transport at all.
    WebChannel { id: channel }
    webChannel: view.controller.pageBridge ? channel : null
    // Qt 6.4 declares the property without a type of its own in its qmltypes.
    webChannelWorld: 1 // qmllint disable type

    Component.onCompleted: {
        if (view.controller.pageBridge)
            channel.registerObject("korvelPageBridge", view.controller.pageBridge)
        view.controller.ready()
    }
    // A file the engine would save is never saved on its own: the shown
    // view cancels it and offers its address with the page's media.
    Connections {
        target: view.profile
        enabled: frame.shown
        function onDownloadRequested(download) {
            download.cancel()
            view.controller.downloadRefused(download.url)
        }
    }
    Connections {
        target: view.controller
        function onReloadRequested() { view.reload() }
        function onLoadRequested(address: url) { view.url = address }
        function onRunScript(id: int, script: string, world: int) {
            view.runJavaScript(script, world, function(result) { view.controller.scriptFinished(id, result) })
        }
    }

    onUrlChanged: view.controller.urlChanged(view.url)
    onLoadProgressChanged: view.controller.progressed(view.loadProgress)
    onLoadingChanged: function(info) {
        switch (info.status) {
        case WebEngineView.LoadStartedStatus:
            view.controller.started(info.url)
            break
        case WebEngineView.LoadSucceededStatus:
            view.controller.finished(info.url)
            break
        case WebEngineView.LoadFailedStatus:
            // A page the view itself left (a refused link, a stop) is no
            // failure, nor a server's error page, which shows as it came.
            if (info.errorDomain === WebEngineView.HttpErrorDomain)
                view.controller.finished(info.url)
            else if (info.errorDomain !== WebEngineView.NoErrorDomain || info.errorCode !== 0)
                view.controller.failed(info.errorString, info.errorDomain === WebEngineView.NoErrorDomain,
                                       true, info.url, info.errorCode)
            break
        default:
            break
        }
    }
    onNavigationRequested: function(request) {
        if (!view.controller.allowNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    onFeaturePermissionRequested: function(securityOrigin, feature) {
        view.grantFeaturePermission(securityOrigin, feature, false)
        console.info("[Browser] Permission denied:", feature, securityOrigin.toString())
    }
    onCertificateError: function(error) {
        error.rejectCertificate()
        view.controller.certificateRefused(error.url, error.description)
    }
    onNewWindowRequested: function(request) {
        if (frame.popupBlocking && !request.userInitiated) {
            console.info("[Browser] Pop-up blocked:", request.requestedUrl.toString())
            return
        }
        frame.popupRequested(request.requestedUrl)
    }
    onRenderProcessTerminated: function(status, exitCode) {
        view.controller.failed("render process ended (" + exitCode + ")", true, true, view.url)
    }
}
}
