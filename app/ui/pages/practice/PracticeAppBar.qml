import QtQuick
import QtQuick.Controls
import Pellbrook

// The practice screen's app bar: back; the route's title until the screen has
// opened, then the clock, the position and the answers waiting to be uploaded
// in its middle; the draft-paper, answer-card and settings buttons.
StandardAppBar {
    id: bar
    required property PracticePageModel screen
    // The settings button: the page opens its sheet.
    signal settingsRequested()

    showBack: true
    backAction: function() { bar.screen.back() }
    title: screen.routeReady ? "" : screen.title

    Row {
        id: clockRow
        parent: bar
        anchors.centerIn: parent
        spacing: 6
        visible: bar.screen.routeReady
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "schedule"
            size: 20
            color: bar.resolvedForeground
        }
        PracticeElapsedTime {
            objectName: "practiceClock"
            anchors.verticalCenter: parent.verticalCenter
            startTime: bar.screen.startTime
            color: bar.resolvedForeground
            // Large text (19 px bold), legible on every theme's bar.
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
        }
        Label {
            objectName: "practicePosition"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.screen.positionText
            color: bar.resolvedForeground
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
            visible: bar.screen.totalQuestions > 0
        }
        // Answers kept on this computer until the server takes them.
        Rectangle {
            objectName: "pendingUploads"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.screen.pendingUploadsText !== ""
            width: pendingRow.implicitWidth + 16
            height: 26
            radius: 13
            color: Theme.withAlpha(bar.resolvedForeground, 0.16)
            Row {
                id: pendingRow
                anchors.centerIn: parent
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "cloud_upload"
                    size: 16
                    color: bar.resolvedForeground
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.screen.pendingUploadsText
                    color: bar.resolvedForeground
                    font.pixelSize: Theme.fontSizeSmall
                }
            }
        }
    }

    BarIconButton {
        objectName: "draftPaperButton"
        iconName: "edit"
        tipText: "草稿纸"
        enabled: bar.screen.status === "ready"
        onClicked: bar.screen.toggleDraftPaper()
        // Marked while the draft paper is open.
        Rectangle {
            z: -1
            anchors { fill: parent; margins: 4 }
            radius: height / 2
            visible: bar.screen.showDraftPaper
            color: Theme.withAlpha(bar.resolvedForeground, 0.22)
        }
    }
    BarIconButton {
        objectName: "answerCardButton"
        iconName: "grid_view"
        tipText: "答题卡"
        enabled: bar.screen.routeReady
        onClicked: bar.screen.toggleAnswerCard()
    }
    BarIconButton {
        objectName: "settingsButton"
        iconName: "settings"
        tipText: "设置"
        enabled: bar.screen.routeReady
        onClicked: bar.settingsRequested()
    }

    // Bar buttons take the focus from Tab only: a click leaves the arrow keys with the pager.
    // Their tips hang over the body: none while the draft paper or the answer
    // card lies there (the tip would cover the sheet's 保存).
    component BarIconButton: IconButton {
        id: barIcon
        focusPolicy: Qt.TabFocus
        showToolTip: !bar.screen.showDraftPaper && !bar.screen.showAnswerCard
        iconColor: bar.resolvedForeground
        property alias tipText: barIcon.label
    }
}
