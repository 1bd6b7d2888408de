import QtQuick
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// What a problem offers: sign in, retry, the settings that mend it, a ticket.
// Cards weigh the buttons by importance; rows draw them all outlined.
Flow {
    id: strip
    required property supportFailureCard failure
    required property SupportScreenModel model
    property bool outlinedOnly: false
    // The labels' widths in order, from which a row decides where the strip stands.
    readonly property list<real> labelWidths: {
        const widths = []
        for (const button of [browser, retry, settings, ticket]) {
            if (button.visible)
                widths.push(metrics.advanceWidth(button.text))
        }
        return widths
    }

    spacing: 8

    FontMetrics {
        id: metrics
        font: Theme.type.buttonSecondary.font
    }

    AppButton {
        id: browser
        objectName: "support-failure-browser"
        visible: strip.failure.offersBrowser
        variant: strip.outlinedOnly ? "outlined" : "filled"
        text: L10n.tr.text("home.cta.openBrowser")
        onClicked: strip.model.openInBrowser(strip.failure.latestId)
    }
    AppButton {
        id: retry
        objectName: "support-failure-retry"
        visible: strip.failure.offersRetry
        variant: strip.outlinedOnly ? "outlined" : "elevated"
        text: L10n.tr.text("common.retry")
        onClicked: strip.model.retry(strip.failure.latestId)
    }
    AppButton {
        id: settings
        objectName: "support-failure-settings"
        visible: strip.failure.offersSettings
        variant: "outlined"
        text: L10n.tr.text("support.openSettings")
        onClicked: strip.model.openRecommendedSettings(strip.failure.latestId)
    }
    AppButton {
        id: ticket
        objectName: "support-failure-ticket"
        variant: "text"
        text: L10n.tr.text("support.newTicket")
        onClicked: strip.model.newTicketAbout(strip.failure.latestId)
    }
}
