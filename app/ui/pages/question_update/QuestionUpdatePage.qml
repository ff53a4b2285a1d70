import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Pellbrook

// "更新题库": a progress ring with the percentage while the update runs, the
// failure with "重试", and the restart notice once rows were written.
Item {
    id: page
    objectName: "questionUpdatePage"
    property AppRouter router
    // Set by the host; a model given from outside (tests, screenshots) wins.
    property QuestionUpdatePageModel model: ownModel

    QuestionUpdatePageModel { id: ownModel }

    Component.onCompleted: if (page.model === ownModel) Qt.callLater(ownModel.start)

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.model.title
        showBack: true
        router: page.router
    }

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(page.width - 48, 420)
        spacing: 0

        Item {
            objectName: "updateProgressRing"
            Layout.alignment: Qt.AlignHCenter
            visible: page.model.status !== "error"
            implicitWidth: 100
            implicitHeight: 100

            Shape {
                anchors.fill: parent
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeColor: Theme.surfaceContainerHighest
                    strokeWidth: 6
                    fillColor: "transparent"
                    PathAngleArc { centerX: 50; centerY: 50; radiusX: 47; radiusY: 47; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    strokeColor: Theme.accent
                    strokeWidth: 6
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 50; centerY: 50; radiusX: 47; radiusY: 47
                        startAngle: -90
                        sweepAngle: 360 * Math.max(0, Math.min(1, page.model.progress))
                        Behavior on sweepAngle { NumberAnimation { duration: 250 } }
                    }
                }
            }
        }

        Icon {
            objectName: "updateErrorIcon"
            Layout.alignment: Qt.AlignHCenter
            visible: page.model.status === "error"
            name: "error_outline"
            size: 80
            color: Theme.warning
        }

        Label {
            objectName: "updatePercent"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            visible: page.model.status !== "error"
            text: page.model.percent + "%"
            font.pixelSize: Theme.fontSizeDisplay
            font.bold: true
            color: Theme.onSurface
        }

        Label {
            objectName: "updateMessage"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: page.model.progressText
            font.pixelSize: Theme.fontSizeSubtitle
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        TextButton {
            objectName: "updateRetryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingLarge
            visible: page.model.status === "error"
            text: "重试"
            onClicked: page.model.retry()
        }
    }

    // Closed only by its button.
    AppDialog {
        objectName: "updateRestartDialog"
        closePolicy: Popup.NoAutoClose
        visible: page.model.dialogOpen
        title: page.model.dialogTitle
        text: page.model.dialogText
        buttons: [
            TextButton {
                objectName: "updateRestartConfirm"
                text: "确定"
                onClicked: page.model.confirmDialog()
            }
        ]
    }
}
