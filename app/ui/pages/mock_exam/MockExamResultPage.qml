import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The result of a handed-in mock exam: the accuracy ring, the counts, the
// answer card and the two actions; the ring fills in 1.5 s and the sections
// fade in from 0.3 s on.
Item {
    id: page
    objectName: "mockExamResultPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    property real ringProgress: 0
    property real sectionOpacity: 0

    MockExamResultPageModel {
        id: vm
        route: page.route
        examId: page.arguments.examId || ""
        onChanged: if (vm.status === "ready") entrance.restart()
        onQuestionDetailOpened: detailDialog.open()
        onWrongQuestionsOpened: wrongDialog.open()
    }

    MockExamQuestionDetailDialog {
        id: detailDialog
        parent: page
        card: vm.detailCard
    }
    MockExamWrongQuestionsDialog {
        id: wrongDialog
        parent: page
        result: vm
    }

    SequentialAnimation {
        id: entrance
        ScriptAction { script: { page.ringProgress = 0; page.sectionOpacity = 0; ringFill.restart() } }
        PauseAnimation { duration: 300 }
        NumberAnimation { target: page; property: "sectionOpacity"; to: 1; duration: 800; easing.type: Easing.InCubic }
    }
    NumberAnimation {
        id: ringFill
        target: page
        property: "ringProgress"
        from: 0
        to: 1
        duration: 1500
        easing.type: Easing.InOutCubic
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "考试结果"
        showBack: true
        router: page.router
        backAction: vm.status === "ready" ? function() { vm.back() } : undefined
        IconButton {
            objectName: "shareButton"
            visible: vm.status === "ready"
            iconName: "share"
            label: "分享"
            iconColor: bar.iconColor
            onClicked: vm.share()
        }
    }

    AsyncValueView {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText

        ScrollColumn {
            anchors.fill: parent
            spacing: Theme.spacingXXLarge

            ColumnLayout {
                objectName: "accuracySection"
                Layout.alignment: Qt.AlignHCenter
                opacity: page.sectionOpacity
                spacing: Theme.spacingSmall
                MockExamAccuracyRing {
                    objectName: "accuracyRing"
                    Layout.alignment: Qt.AlignHCenter
                    progress: page.ringProgress
                    accuracy: vm.accuracy
                    arcColor: vm.ringColor
                    Column {
                        anchors.centerIn: parent
                        Label {
                            objectName: "accuracyText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: vm.accuracyText
                            font.pixelSize: Theme.fontSizeDisplayLarge
                            font.weight: Font.Light
                            color: Theme.examRingText
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "正确率"
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.examRingSubtext
                        }
                    }
                }
                Label {
                    objectName: "scoreLine"
                    Layout.alignment: Qt.AlignHCenter
                    text: vm.correct + " / " + vm.total
                    font.pixelSize: Theme.fontSizeHeading
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "题目正确"
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.onSurfaceVariant
                }
            }

            Row {
                id: counts
                objectName: "countsSection"
                Layout.fillWidth: true
                opacity: page.sectionOpacity
                Repeater {
                    model: [
                        { name: "totalCount", value: vm.total, label: "总题数", tone: Theme.examBandGood },
                        { name: "correctCount", value: vm.correct, label: "正确", tone: Theme.examBandExcellent },
                        { name: "wrongCount", value: vm.wrong, label: "错误", tone: Theme.examBandPoor }
                    ]
                    delegate: Column {
                        required property var modelData
                        width: counts.width / 3
                        spacing: Theme.spacingTiny
                        Label {
                            objectName: modelData.name
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.value
                            font.pixelSize: Theme.fontSizeDisplaySmall
                            font.bold: true
                            color: Theme.legibleOn(modelData.tone, Theme.pageBackground)
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.label
                            font.pixelSize: Theme.fontSizeSmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }

            Label {
                objectName: "unansweredText"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: -Theme.spacingXLarge
                visible: vm.unansweredText !== ""
                opacity: page.sectionOpacity
                text: vm.unansweredText
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }

            ColumnLayout {
                objectName: "answerCardSection"
                Layout.fillWidth: true
                opacity: page.sectionOpacity
                spacing: Theme.spacingMedium
                Label { text: "答题卡"; font.pixelSize: Theme.fontSizeTitle; font.bold: true; color: Theme.onSurface }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: vm.tileRows
                        delegate: AbstractButton {
                            id: tile
                            required property var modelData
                            required property int index
                            objectName: "answerTile-" + index
                            width: 44
                            height: 44
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: "第" + modelData.number + "题"
                            Keys.onReturnPressed: KeyActivation.press(tile)
                            Keys.onEnterPressed: KeyActivation.press(tile)
                            onClicked: vm.openAnswer(index)
                            readonly property bool answered: modelData.state !== "unanswered"
                            background: Rectangle {
                                radius: Theme.radiusSmall
                                color: tile.modelData.state === "right" ? Theme.examTileRight
                                       : tile.answered ? Theme.examTileWrong : Theme.surfaceContainerHighest
                                border.width: tile.answered ? 0 : 1
                                border.color: Theme.outline
                                FocusRing { target: tile }
                            }
                            contentItem: Label {
                                text: tile.modelData.number
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: Theme.fontSizeBodyLarge
                                font.bold: true
                                color: tile.answered ? Theme.examTileText : Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "actionsSection"
                Layout.fillWidth: true
                opacity: page.sectionOpacity
                spacing: Theme.spacingMedium
                FilledButton {
                    objectName: "reviewWrongButton"
                    Layout.fillWidth: true
                    iconName: "error_outline"
                    text: "查看错题"
                    fillColor: Theme.failure
                    textColor: Theme.onFailure
                    onClicked: vm.reviewWrong()
                }
                FilledButton {
                    objectName: "retakeButton"
                    Layout.fillWidth: true
                    iconName: "refresh"
                    text: "重新考试"
                    onClicked: vm.retake()
                }
            }
        }
    }
}
