import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "打卡日志": the learners who finished the day's set, by tab, each with the
// figures of the attempt and a one-way like.
AppCard {
    id: card
    objectName: "dailyFeed"
    property DailyPracticePageModel model

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingLarge

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Rectangle {
                implicitWidth: 32; implicitHeight: 32
                radius: Theme.radiusMedium
                color: Theme.withAlpha(Theme.accent, Theme.markTint)
                Icon { anchors.centerIn: parent; name: "event_note"; size: 20; color: Theme.accent }
            }
            Label {
                Layout.fillWidth: true
                text: "打卡日志"
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Repeater {
                model: card.model.feedTabs
                delegate: ChoiceChip {
                    required property var modelData
                    objectName: "feedTab-" + modelData.key
                    text: modelData.title
                    selected: modelData.selected
                    onClicked: card.model.selectFeedTab(modelData.key)
                }
            }
        }

        Label {
            objectName: "feedEmpty"
            Layout.fillWidth: true
            visible: card.model.feedItems.length === 0 && !card.model.feedLoading
            horizontalAlignment: Text.AlignHCenter
            topPadding: Theme.spacingLarge
            bottomPadding: Theme.spacingLarge
            text: "当天还没有打卡日志"
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }

        Repeater {
            model: card.model.feedItems
            delegate: DailyFeedEntry {
                Layout.fillWidth: true
                onLiked: card.model.like(modelData.id)
            }
        }

        Spinner {
            Layout.alignment: Qt.AlignHCenter
            size: 28
            running: card.model.feedLoading
            visible: running
        }
    }
}
