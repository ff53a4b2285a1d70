import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The practice screen's bottom bar: the daily check-in's closing hint and
// button while a daily set shows them, then previous, favourite, answer card,
// recite mode and next. The footer and the buttons keep to the reading
// column; the bar spans the window.
Rectangle {
    id: bottomBar
    required property PracticePageModel screen

    objectName: "practiceBottomBar"
    height: column.implicitHeight
    color: Theme.surface

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.outlineVariant }

    ColumnLayout {
        id: column
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width, Theme.readingWidth)
        spacing: 0

        ColumnLayout {
            objectName: "dailyFooter"
            visible: bottomBar.screen.dailyFooterShown
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: footerText.implicitHeight + 24
                radius: Theme.radiusMedium
                color: Theme.withAlpha(Theme.accent, 0.08)
                border.color: Theme.withAlpha(Theme.accent, 0.4)
                ColumnLayout {
                    id: footerText
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                    spacing: 4
                    Label {
                        text: "每日打卡收尾提示"
                        font.pixelSize: Theme.fontSizeBody
                        font.bold: true
                        color: Theme.accent
                    }
                    Label {
                        Layout.fillWidth: true
                        text: bottomBar.screen.dailyFooterHint
                        wrapMode: Text.WordWrap
                        font.pixelSize: Theme.fontSizeSmall
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            FilledButton {
                objectName: "dailyFooterButton"
                focusPolicy: Qt.TabFocus
                Layout.fillWidth: true
                visible: bottomBar.screen.dailyFooterButtonText !== ""
                enabled: bottomBar.screen.dailyFooterButtonEnabled
                busy: bottomBar.screen.dailyActionBusy
                text: bottomBar.screen.dailyFooterButtonText
                onClicked: bottomBar.screen.dailyFooterPressed()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            spacing: 0
            BarButton {
                objectName: "previousButton"
                iconName: "arrow_back_ios_new"
                tipText: "上一题"
                enabled: bottomBar.screen.canGoPrevious
                // Focused only by Tab: pressed from the keyboard.
                onClicked: bottomBar.screen.previous(activeFocus)
            }
            BarButton {
                objectName: "favoriteButton"
                iconName: bottomBar.screen.currentIsFavorite ? "star" : "star_border"
                iconColor: bottomBar.screen.currentIsFavorite ? Theme.warning : Theme.onSurfaceVariant
                tipText: bottomBar.screen.currentIsFavorite ? "取消收藏" : "收藏"
                enabled: bottomBar.screen.status === "ready"
                onClicked: bottomBar.screen.toggleFavorite()
            }
            BarButton {
                objectName: "answerCardBarButton"
                iconName: "grid_view"
                tipText: "答题卡"
                enabled: bottomBar.screen.routeReady
                onClicked: bottomBar.screen.toggleAnswerCard()
            }
            BarButton {
                id: reciteButton
                objectName: "reciteButton"
                tipText: "背题模式"
                enabled: bottomBar.screen.routeReady
                onClicked: bottomBar.screen.toggleReciteMode()
                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 28; height: 28; radius: 6
                        color: bottomBar.screen.isReciteMode ? Theme.accent : "transparent"
                        border.width: 1.5
                        border.color: bottomBar.screen.isReciteMode ? Theme.accent : Theme.onSurfaceVariant
                        Label {
                            anchors.centerIn: parent
                            text: "背"
                            font.pixelSize: Theme.fontSizeBodyLarge
                            font.bold: true
                            color: bottomBar.screen.isReciteMode ? Theme.onAccent : Theme.onSurfaceVariant
                        }
                    }
                }
            }
            BarButton {
                objectName: "nextButton"
                iconName: "arrow_forward_ios"
                tipText: "下一题"
                enabled: bottomBar.screen.canGoNext
                onClicked: bottomBar.screen.next(activeFocus)
            }
        }
    }

    // Focus only from Tab, as the app bar's buttons.
    component BarButton: IconButton {
        id: barButton
        focusPolicy: Qt.TabFocus
        property alias tipText: barButton.label
        Layout.fillWidth: true
        Layout.fillHeight: true
        iconSize: 24
        background: Rectangle {
            radius: Theme.radiusMedium
            color: Theme.withAlpha(Theme.onSurface, barButton.down ? 0.12 : (barButton.hovered ? 0.06 : 0))
            FocusRing { target: barButton; gap: -6 }
        }
    }
}
