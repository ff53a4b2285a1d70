import QtQuick
import QtQuick.Layouts
import Pellbrook

// The window's own frame: a 40 px title bar (the app's name, the current
// page's title-bar actions, the window buttons; drag to move, double-click to
// maximise or restore; hidden in full screen) above the content, and resize
// edges around it. Pages give the bar their colours and actions through
// DesktopWindowChromeStyle and DesktopWindowOverlay.
Item {
    id: frame
    default property alias content: contentArea.data
    property int titleBarHeight: 40
    property int resizeBorder: 6
    readonly property alias model: frameModel
    // Found by the chrome registrations of the parts below the frame.
    readonly property DesktopWindowChromeModel desktopWindowChrome: frameModel.chrome

    readonly property bool dark: Theme.dark
    // With no page's colours registered: the theme's bar colours.
    readonly property color defaultBarColor: Theme.appBarBackground
    readonly property color defaultForeground: Theme.appBarForeground
    readonly property var chrome: frameModel.chrome
    readonly property color barColor: chrome.hasStyle && chrome.styleBackground.valid
                                      ? chrome.styleBackground : defaultBarColor
    readonly property color barForeground: chrome.hasStyle && chrome.styleForeground.valid
                                           ? chrome.styleForeground : defaultForeground
    readonly property bool resizable: !frameModel.maximized && !frameModel.fullScreen

    DesktopWindowFrameModel {
        id: frameModel
        window: frame.Window.window
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: titleBar
            objectName: "desktop-window-title-bar"
            visible: !frameModel.fullScreen
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? frame.titleBarHeight : 0
            color: frame.barColor
            Behavior on color { ColorAnimation { duration: 200 } }

            // On a dark page the bar and the page would run together.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.titleBarDivider
                visible: frame.dark
            }

            RowLayout {
                objectName: "desktop-window-title-bar-surface"
                anchors.fill: parent
                spacing: 0

                WindowDragArea {
                    objectName: "desktop-window-drag-area"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    controller: frameModel
                    activeInsideFrame: true
                    onDoubleTapped: frameModel.requestToggleMaximize()

                    Text {
                        anchors.fill: parent
                        leftPadding: 14
                        rightPadding: 14
                        text: "青岚题库"
                        color: frame.barForeground
                        font.pixelSize: Theme.fontSizeSmall
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.5
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignLeft
                        Behavior on color { ColorAnimation { duration: 200 } }
                    }
                }

                WindowControls {
                    Layout.alignment: Qt.AlignVCenter
                    controller: frameModel
                    showInsideFrame: true
                    iconColor: frame.barForeground
                    buttonColor: "transparent"
                    hoverColor: frame.chrome.hasStyle && frame.chrome.styleButtonHover.valid
                                ? frame.chrome.styleButtonHover : undefined
                    actions: frame.chrome.actions
                    maximized: frameModel.maximized
                    tooltips: false
                }
                Item { implicitWidth: 4 }
            }
        }

        Item {
            id: contentArea
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    // A hairline around the frameless window while it floats.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.windowBorder
        visible: frame.resizable
        z: 10
    }

    // Resize edges of our own: the system frame is hidden.
    Repeater {
        model: [
            { edges: Qt.LeftEdge, cursor: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, cursor: Qt.SizeHorCursor },
            { edges: Qt.TopEdge, cursor: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge, cursor: Qt.SizeVerCursor },
            { edges: Qt.TopEdge | Qt.LeftEdge, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.BottomEdge | Qt.RightEdge, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.TopEdge | Qt.RightEdge, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.BottomEdge | Qt.LeftEdge, cursor: Qt.SizeBDiagCursor }
        ]
        delegate: MouseArea {
            required property var modelData
            readonly property bool atLeft: modelData.edges & Qt.LeftEdge
            readonly property bool atRight: modelData.edges & Qt.RightEdge
            readonly property bool atTop: modelData.edges & Qt.TopEdge
            readonly property bool atBottom: modelData.edges & Qt.BottomEdge
            readonly property bool corner: (atLeft || atRight) && (atTop || atBottom)
            readonly property int grip: corner ? frame.resizeBorder * 2 : frame.resizeBorder
            enabled: frame.resizable
            visible: enabled
            z: corner ? 12 : 11
            x: atLeft ? 0 : (atRight ? frame.width - grip : grip)
            y: atTop ? 0 : (atBottom ? frame.height - grip : grip)
            width: (atLeft || atRight) ? grip : frame.width - 2 * grip
            height: (atTop || atBottom) ? grip : frame.height - 2 * grip
            cursorShape: modelData.cursor
            acceptedButtons: Qt.LeftButton
            onPressed: frameModel.startResizing(modelData.edges)
        }
    }
}
