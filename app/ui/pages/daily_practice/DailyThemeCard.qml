import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The day's card: two figures, the button that starts, resumes, views or
// redoes the set, and the shortcuts to the wrong answers and favourites.
AppCard {
    id: card
    objectName: "dailyThemeCard"
    property DailyPracticePageModel model

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            Repeater {
                model: [
                    { icon: "quiz", label: "题目", value: card.model.card.questionCount || "0" },
                    { icon: "percent", label: "正确率", value: card.model.card.accuracy || "0%" }
                ]
                delegate: Rectangle {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: 64
                    radius: Theme.radiusMedium
                    color: Theme.surfaceContainerLow
                    RowLayout {
                        anchors { fill: parent; margins: Theme.spacingMedium }
                        spacing: Theme.spacingSmall
                        Icon { name: modelData.icon; size: 22; color: Theme.accent }
                        Label { text: modelData.label; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                        Item { Layout.fillWidth: true }
                        Label { text: modelData.value; font.pixelSize: Theme.fontSizeTitleLarge; font.weight: Font.DemiBold; color: Theme.onSurface }
                    }
                }
            }
        }

        FilledButton {
            objectName: "themeAction"
            Layout.fillWidth: true
            cornerRadius: height / 2
            iconName: card.model.actionBusy ? "" : "rotate_left"
            busy: card.model.actionBusy
            text: card.model.actionBusy ? "进入中..." : (card.model.card.buttonText || "")
            enabled: card.model.actionEnabled
            onClicked: card.model.runThemeAction()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            Repeater {
                model: [
                    { name: "wrongAnswersLink", icon: "error_outline", label: "错题", hue: Theme.failure },
                    { name: "favoritesLink", icon: "star_border", label: "收藏", hue: Theme.markTone(3) }
                ]
                delegate: CardButton {
                    required property var modelData
                    required property int index
                    objectName: modelData.name
                    Layout.fillWidth: true
                    Accessible.name: modelData.label
                    onClicked: index === 0 ? card.model.openWrongAnswers() : card.model.openFavorites()
                    contentItem: RowLayout {
                        spacing: Theme.spacingSmall
                        Icon { name: modelData.icon; size: 22; color: modelData.hue }
                        Label { Layout.fillWidth: true; text: modelData.label; font.pixelSize: Theme.fontSizeBodyLarge; color: Theme.onSurface }
                        Icon { name: "chevron_right"; size: 20; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }
    }
}
