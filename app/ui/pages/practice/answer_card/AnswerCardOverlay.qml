import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The answer card: a modal panel over the practice pager with the totals, a
// legend and one button per question. Fill the practice body with it. With
// the focus (give it when it opens) Esc closes it, Tab walks its buttons and
// Enter or Space presses the focused one.
FocusScope {
    id: root
    // One { isAnswered, isCorrect (bool or null), uploadPending } per question, in practice order.
    property var questionStatuses: []
    property int currentIndex: 0
    property int rightCount: 0
    signal close()
    signal questionTap(int index)

    readonly property alias model: card
    readonly property var layout: {
        card.total  // re-measure when the number of questions changes
        return card.layoutFor(width, height)
    }
    readonly property bool compact: layout.compact
    readonly property color accent: Theme.accent

    Keys.onEscapePressed: root.close()

    AnswerCardModel {
        id: card
        currentIndex: root.currentIndex
        rightCount: root.rightCount
    }
    onQuestionStatusesChanged: card.setStatusList(questionStatuses)
    Component.onCompleted: card.setStatusList(questionStatuses)

    function background(status) {
        if (status === "right") return Theme.successContainer
        if (status === "wrong") return Theme.failureContainer
        return Theme.surfaceContainerHigh
    }
    function numberColor(status) {
        if (status === "right") return Theme.onSuccessContainer
        if (status === "wrong") return Theme.onFailureContainer
        return Theme.onSurface
    }

    component StatItem: Column {
        property string label
        property int value
        property color valueColor
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignVCenter
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.value
            font.pixelSize: Theme.fontSizeTitleLarge
            font.bold: true
            color: parent.valueColor
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.label
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.onSurfaceVariant
        }
    }
    component StatDivider: Rectangle {
        Layout.preferredWidth: 1
        Layout.preferredHeight: 28
        color: Theme.outlineVariant
    }

    Rectangle {
        objectName: "answer-card-backdrop"
        anchors.fill: parent
        color: Theme.backdrop
        MouseArea {
            anchors.fill: parent
            onClicked: root.close()
        }
    }

    Rectangle {
        id: dialog
        objectName: "answer-card-dialog"
        anchors.centerIn: parent
        width: root.layout.cardWidth
        height: root.layout.cardHeight
        radius: Theme.radiusDialog
        color: Theme.cardColor
        clip: true

        // Taps between the controls stay on the card.
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Header
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: root.compact ? 68 : 72
                Layout.leftMargin: root.layout.gridSideMargin
                Layout.rightMargin: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: "答题卡"
                        font.pixelSize: root.compact ? Theme.fontSizeTitle : Theme.fontSizeTitleLarge
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Label {
                        objectName: "answer-card-subtitle"
                        text: card.subtitle
                        font.pixelSize: Theme.fontSizeSmall
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                IconButton {
                    objectName: "answer-card-close"
                    focusPolicy: Qt.TabFocus
                    iconName: "close"
                    label: "关闭答题卡"
                    onClicked: root.close()
                }
            }

            // Counts
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: root.compact ? 60 : 64
                Layout.leftMargin: root.layout.gridSideMargin
                Layout.rightMargin: root.layout.gridSideMargin
                radius: 12
                color: Theme.surfaceContainerLow
                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    StatItem { objectName: "answer-card-count-0"; label: "总题数"; value: card.total; valueColor: root.accent }
                    StatDivider {}
                    StatItem { objectName: "answer-card-count-1"; label: "已答"; value: card.answeredCount; valueColor: Theme.warning }
                    StatDivider {}
                    StatItem { objectName: "answer-card-count-2"; label: "正确"; value: card.rightCount; valueColor: Theme.success }
                    StatDivider {}
                    StatItem { objectName: "answer-card-count-3"; label: "错误"; value: card.wrongCount; valueColor: Theme.failure }
                }
            }

            // Legend
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Layout.leftMargin: root.layout.gridSideMargin
                Layout.rightMargin: root.layout.gridSideMargin
                spacing: 12
                Label {
                    text: "题目"
                    font.pixelSize: Theme.fontSizeBodyLarge
                    font.bold: true
                    color: Theme.onSurface
                    Layout.fillWidth: true
                }
                Repeater {
                    model: [
                        { label: "未答", status: "" },
                        { label: "正确", status: "right" },
                        { label: "错误", status: "wrong" }
                    ]
                    delegate: Row {
                        required property var modelData
                        spacing: 4
                        Rectangle {
                            width: 10; height: 10; radius: 5
                            anchors.verticalCenter: parent.verticalCenter
                            color: root.background(modelData.status)
                            border.color: root.numberColor(modelData.status)
                        }
                        Label {
                            text: modelData.label
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
                Row {
                    objectName: "answer-card-pending-legend"
                    visible: card.uploadPendingCount > 0
                    spacing: 4
                    Rectangle {
                        width: 10; height: 10; radius: 5
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.tertiary
                    }
                    Label {
                        text: "未上传"
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            // Grid
            GridView {
                id: grid
                objectName: "answer-card-grid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 4
                Layout.leftMargin: root.layout.gridSideMargin
                Layout.rightMargin: root.layout.gridSideMargin
                Layout.bottomMargin: root.layout.gridSideMargin
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: card
                cellWidth: width / root.layout.columns
                cellHeight: root.layout.cellHeight + root.layout.spacing
                ScrollBar.vertical: ScrollBar {}

                delegate: Item {
                    id: cell
                    required property int index
                    required property int number
                    required property string status
                    required property bool current
                    required property string accessibleName
                    required property bool uploadPending
                    width: grid.cellWidth
                    height: grid.cellHeight

                    Rectangle {
                        id: button
                        objectName: "answer-card-question-" + cell.index
                        width: Math.min(root.layout.cellMaxWidth, grid.cellWidth - root.layout.spacing)
                        height: root.layout.cellHeight
                        anchors.horizontalCenter: parent.horizontalCenter
                        radius: 12
                        color: root.background(cell.status)
                        border.width: cell.current ? 2 : 1
                        border.color: cell.current ? root.accent : Theme.outlineVariant
                        Behavior on color { ColorAnimation { duration: 160 } }
                        Behavior on border.width { NumberAnimation { duration: 160 } }

                        Accessible.role: Accessible.Button
                        Accessible.name: cell.accessibleName
                        Accessible.selectable: true
                        Accessible.selected: cell.current
                        activeFocusOnTab: true
                        Keys.onSpacePressed: root.questionTap(cell.index)
                        Keys.onReturnPressed: root.questionTap(cell.index)
                        Keys.onEnterPressed: root.questionTap(cell.index)
                        FocusRing {}

                        // The answer is kept on this computer, not yet on the server.
                        Rectangle {
                            objectName: "answer-card-pending-" + cell.index
                            visible: cell.uploadPending
                            anchors { right: parent.right; top: parent.top; margins: 4 }
                            width: 10
                            height: 10
                            radius: 5
                            color: Theme.tertiary
                            border.width: 1.5
                            border.color: Theme.cardColor
                        }

                        // A soft glow around the current question.
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -3
                            radius: parent.radius + 3
                            color: "transparent"
                            border.width: 3
                            border.color: Theme.withAlpha(root.accent, 0.3)
                            visible: cell.current
                        }

                        Text {
                            anchors.centerIn: parent
                            text: cell.number
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.bold: cell.current
                            color: root.numberColor(cell.status)
                        }

                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.questionTap(cell.index)
                        }
                    }
                }
            }
        }
    }
}
