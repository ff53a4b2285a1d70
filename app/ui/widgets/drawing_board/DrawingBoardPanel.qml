import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The drawing board with its own rows below it: the six tools, the stroke
// width (1 to 50), turning the view a quarter turn, and zoom. Everything it
// does is its controller's. Tab walks the board and every button; on the
// board the arrow keys pan, + and - zoom, 0 resets the view.
Item {
    id: panel
    required property DrawingBoardController controller
    readonly property alias board: board

    // What each tool is called and shows (the controller's Tool order).
    readonly property var tools: [
        { tool: DrawingBoardController.Pen, name: "画笔", icon: "edit" },
        { tool: DrawingBoardController.Brush, name: "毛笔", icon: "brush" },
        { tool: DrawingBoardController.StraightLine, name: "直线", icon: "horizontal_rule" },
        { tool: DrawingBoardController.Rectangle, name: "矩形", icon: "crop_square" },
        { tool: DrawingBoardController.Circle, name: "圆形", icon: "radio_button_unchecked" },
        { tool: DrawingBoardController.Eraser, name: "橡皮擦", icon: "auto_fix_normal" }
    ]

    DrawingBoard {
        id: board
        objectName: "drawingBoard"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: rows.top }
        controller: panel.controller
        clip: true
        activeFocusOnTab: true
        Accessible.name: "画板"
        // The sheet stays white paper in every theme (the board's own colour); around it, the theme's shade.
        surroundColor: Theme.surfaceContainerHigh
        FocusRing { gap: -3; targetRadius: 0 }
    }

    Rectangle {
        id: rows
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: flow.implicitHeight + Theme.spacingMedium
        color: Theme.surfaceContainer
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.outlineVariant }

        Flow {
            id: flow
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.spacingSmall }
            spacing: Theme.spacingTiny

            Repeater {
                model: panel.tools
                DrawingToolButton {
                    required property var modelData
                    objectName: "tool-" + modelData.tool
                    iconName: modelData.icon
                    label: modelData.name
                    checked: panel.controller.tool === modelData.tool
                    onClicked: panel.controller.tool = modelData.tool
                }
            }

            ToolSeparator { height: 44 }

            Row {
                height: 44
                spacing: Theme.spacingTiny
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "line_weight"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
                Slider {
                    id: widthSlider
                    objectName: "strokeWidthSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 150
                    from: 1; to: 50; stepSize: 1
                    snapMode: Slider.SnapAlways
                    focusPolicy: Qt.StrongFocus
                    Material.accent: Theme.accent
                    value: panel.controller.strokeWidth
                    onMoved: panel.controller.strokeWidth = value
                    Accessible.name: "线条粗细"
                    FocusRing {}
                }
                Label {
                    objectName: "strokeWidthLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    text: Math.round(panel.controller.strokeWidth)
                    color: Theme.onSurfaceVariant
                    font.pixelSize: Theme.fontSizeSmall
                }
            }

            ToolSeparator { height: 44 }

            IconButton {
                objectName: "rotateButton"
                iconName: "rotate_90_degrees_cw"
                label: "旋转"
                onClicked: panel.controller.rotate()
            }
            IconButton {
                objectName: "zoomOutButton"
                iconName: "zoom_out"
                label: "缩小"
                enabled: panel.controller.canZoomOut
                onClicked: panel.controller.zoomOut()
            }
            TextButton {
                objectName: "resetViewButton"
                height: 44
                text: Math.round(panel.controller.zoom * 100) + "%"
                textColor: Theme.onSurfaceVariant
                font.pixelSize: Theme.fontSizeSmall
                Accessible.name: "还原视图"
                ToolTip.visible: hovered
                ToolTip.text: "还原视图"
                ToolTip.delay: 500
                onClicked: panel.controller.resetView()
            }
            IconButton {
                objectName: "zoomInButton"
                iconName: "zoom_in"
                label: "放大"
                enabled: panel.controller.canZoomIn
                onClicked: panel.controller.zoomIn()
            }
        }
    }
}
