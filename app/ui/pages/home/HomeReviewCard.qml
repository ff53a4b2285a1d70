import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The review of wrong answers: today's due count and the button that opens
// them, or when the next ones are due.
AppCard {
    id: card
    property HomePageModel home
    objectName: "homeReviewCard"
    visible: card.home !== null && card.home.reviewText !== ""
    padding: Theme.spacingMedium

    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 12
            color: Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: "history"
                size: 24
                color: Theme.onPrimaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: "错题复习"
                font.pixelSize: Theme.fontSizeBodyLarge
                font.bold: true
                color: Theme.onSurface
            }
            Label {
                objectName: "reviewText"
                Layout.fillWidth: true
                // When cards are due the button says how many.
                text: !card.home ? "" : (card.home.reviewDueCount > 0 ? "错题会在快要忘记时回来，现在正是时候"
                                                                      : card.home.reviewText)
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }
        }
        FilledButton {
            objectName: "reviewButton"
            visible: card.home !== null && card.home.reviewDueCount > 0
            text: card.home ? "今日复习 " + card.home.reviewDueCount + " 题" : ""
            busy: card.home !== null && card.home.reviewOpening
            leftPadding: Theme.spacingLarge
            rightPadding: Theme.spacingLarge
            onClicked: card.home.openReview()
        }
    }
}
