import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "正在初始化题库": the preparation stage and three steps, or the failure with
// its retry (and, for a damaged user database, the way of setting it aside).
Rectangle {
    id: card
    objectName: "initializationProgressCard"
    property bool failed
    property string stageText
    property int finishedSteps
    property string failureTitle
    property string failureText
    property string retryText
    property bool canSetAside
    property bool busy
    signal retry()
    signal setAside()

    implicitHeight: column.implicitHeight + 64
    radius: 24
    color: Theme.preparationCard
    Behavior on implicitHeight { NumberAnimation { duration: 200 } }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 28; rightMargin: 28; topMargin: 32 }
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72; height: 72; radius: 36
            color: Theme.preparationIconCircle
            Icon { anchors.centerIn: parent; name: card.failed ? "error_outline" : "storage"; size: 38; color: Theme.preparationAccent }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            text: card.failed ? card.failureTitle : "正在初始化题库"
            font.pixelSize: Theme.fontSizeHeadingLarge; font.bold: true; color: Theme.preparationTitle
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: card.failed ? card.failureText : "首次使用需要准备本地数据"
            font.pixelSize: Theme.fontSizeBodyLarge; color: Theme.preparationText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        FilledButton {
            objectName: "initializationRetryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            visible: card.failed
            enabled: !card.busy
            text: card.retryText
            iconName: "refresh"
            fillColor: Theme.preparationAccentText
            textColor: Theme.preparationCard
            onClicked: card.retry()
        }
        TextButton {
            objectName: "initializationSetAsideButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingSmall
            visible: card.failed && card.canSetAside
            busy: card.busy
            text: "另存损坏文件并新建"
            textColor: Theme.preparationAccentText
            onClicked: card.setAside()
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 28
            visible: !card.failed
            spacing: 0
            ProgressBar {
                id: progress
                Layout.fillWidth: true
                indeterminate: true
                // 8 px high with rounded ends, in the card's blue on its track.
                background: Rectangle { implicitHeight: 8; radius: 4; color: Theme.preparationTrack }
                contentItem: Item {
                    implicitHeight: 8
                    clip: true
                    Rectangle {
                        id: runner
                        width: parent.width * 0.35
                        height: parent.height
                        radius: 4
                        color: Theme.preparationAccent
                        NumberAnimation on x {
                            running: progress.visible && !PageTransitions.reducedMotion
                            loops: Animation.Infinite
                            from: -runner.width
                            to: progress.width
                            duration: 1400
                        }
                    }
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                text: card.stageText
                font.pixelSize: Theme.fontSizeBody; color: Theme.preparationText
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Repeater {
                    model: ["准备题库", "整理数据", "完成"]
                    delegate: ColumnLayout {
                        required property string modelData
                        required property int index
                        readonly property bool done: index < card.finishedSteps
                        readonly property bool current: index === card.finishedSteps
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1  // three equal steps
                        spacing: 8
                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: parent.done ? "check_circle" : (parent.current ? "radio_button_checked" : "radio_button_unchecked")
                            size: 26
                            color: parent.done || parent.current ? Theme.preparationAccent : Theme.preparationPendingStep
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: parent.modelData
                            font.pixelSize: Theme.fontSizeBody
                            color: parent.done || parent.current ? Theme.preparationAccentText : Theme.preparationText
                        }
                    }
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 28
                text: "完成后自动进入首页"
                font.pixelSize: Theme.fontSizeBody; color: Theme.preparationHint
            }
        }
    }
}
