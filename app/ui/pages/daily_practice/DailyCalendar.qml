import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The month: one week row while collapsed, every day when open. A day in
// the future cannot be chosen.
AppCard {
    id: card
    objectName: "dailyCalendar"
    property DailyPracticePageModel model

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                visible: card.model.calendarExpanded
                text: card.model.monthKey
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Item { Layout.fillWidth: true; visible: !card.model.calendarExpanded }
            TextButton {
                objectName: "calendarToggle"
                text: card.model.calendarExpanded ? "收起" : "展开"
                iconName: card.model.calendarExpanded ? "expand_less" : "expand_more"
                onClicked: card.model.toggleCalendar()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: grid.implicitHeight
            clip: true
            Behavior on Layout.preferredHeight {
                NumberAnimation { duration: PageTransitions.reducedMotion ? 0 : 220; easing.type: Easing.OutCubic }
            }
            GridLayout {
                id: grid
                width: parent.width
                columns: 7
                rowSpacing: 0
                columnSpacing: Theme.spacingTiny
                Repeater {
                    model: card.model.calendarDays
                    delegate: AbstractButton {
                        id: cell
                        required property var modelData
                        objectName: "day-" + modelData.dayKey
                        Layout.fillWidth: true
                        Layout.preferredHeight: 76
                        enabled: modelData.tappable
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.dayKey
                        onClicked: card.model.selectDay(modelData.dayKey)
                        Keys.onReturnPressed: KeyActivation.press(cell)
                        Keys.onEnterPressed: KeyActivation.press(cell)
                        background: Item {
                            FocusRing { target: cell }
                        }
                        contentItem: ColumnLayout {
                            spacing: 2
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: cell.modelData.label
                                font.pixelSize: Theme.fontSizeCaption
                                color: cell.modelData.selected ? Theme.accent : Theme.onSurfaceVariant
                                opacity: cell.modelData.outside && !cell.modelData.selected ? 0.45 : 1
                            }
                            Rectangle {
                                Layout.alignment: Qt.AlignHCenter
                                implicitWidth: 36
                                implicitHeight: cell.modelData.selected ? 40 : 32
                                radius: Theme.radiusMedium
                                color: cell.modelData.selected ? Theme.cardColor : "transparent"
                                border.width: cell.modelData.selected ? 1 : 0
                                border.color: Theme.outlineVariant
                                Label {
                                    anchors.centerIn: parent
                                    text: cell.modelData.number
                                    font.pixelSize: Theme.fontSizeBodyLarge
                                    font.weight: cell.modelData.selected ? Font.Bold : Font.Normal
                                    color: cell.modelData.selected ? Theme.accent
                                         : cell.modelData.muted ? Theme.onSurfaceVariant : Theme.onSurface
                                }
                            }
                            Item {
                                Layout.alignment: Qt.AlignHCenter
                                implicitWidth: 14
                                implicitHeight: 14
                                Icon {
                                    anchors.centerIn: parent
                                    visible: cell.modelData.completed
                                    name: "check"
                                    size: 14
                                    color: Theme.accent
                                }
                                Rectangle {
                                    anchors.centerIn: parent
                                    visible: cell.modelData.dot
                                    width: 4; height: 4; radius: 2
                                    color: Theme.accent
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
