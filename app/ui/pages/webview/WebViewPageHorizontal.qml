import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The full-window web page: full screen on open, the content edge to edge, a
// toolbar that slides in from the top edge, and on mock-exam pages a round
// close button.
Rectangle {
    id: page
    objectName: "webViewPageHorizontal"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    property var closeAction
    readonly property alias model: model
    color: "white"

    WebViewPageHorizontalModel {
        id: model
        url: page.arguments.url || ""
        title: page.arguments.title || ""
        headers: page.arguments.headers || ({})
        showMockExamClose: page.arguments.mockExamCloseButton === true
        route: page.route
        window: page.Window.window
        onLeave: page.close()
    }

    function close() {
        if (page.closeAction) page.closeAction()
        else if (page.router) page.router.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StandardAppBar {
            Layout.fillWidth: true
            visible: !model.isFullscreen && !model.showMockExamClose
            title: model.title
            showBack: true
            centerTitle: false
            backAction: () => page.close()
        }

        Item {
            id: content
            objectName: "webContent"
            Layout.fillWidth: true
            Layout.fillHeight: true

            readonly property bool showContent: model.errorMessage === "" && (model.webView !== null || model.isLoading)

            WebViewHost {
                anchors.fill: parent
                view: model.webView
                visible: content.showContent
            }
            WebLoadingView {
                objectName: "web-content-loading"
                anchors.fill: parent
                color: "white"
                visible: content.showContent && (model.isLoading || !model.webView)
                text: "正在为您加载内容..."
            }
            WebErrorView {
                objectName: "webErrorView"
                anchors.fill: parent
                color: "white"
                iconColor: "#9E9E9E"
                visible: !content.showContent
                message: model.errorMessage
                onRetry: model.retry()
            }

            // Full screen only: the hint, the top-edge strip and the toolbar.
            Rectangle {
                objectName: "fullscreenHint"
                visible: model.isFullscreen && opacity > 0
                opacity: model.hintVisible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                anchors.horizontalCenter: parent.horizontalCenter
                y: 20
                width: hintLabel.implicitWidth + 32
                height: hintLabel.implicitHeight + 16
                radius: height / 2
                color: "#CC1F2937"
                Label {
                    id: hintLabel
                    anchors.centerIn: parent
                    text: "鼠标移到顶部可关闭，按 Esc 可退出全屏"
                    color: "white"
                    font.pixelSize: 13
                }
            }
            MouseArea {
                objectName: "toolbarTrigger"
                visible: model.isFullscreen
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 10
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onEntered: model.showToolbar()
            }
            Rectangle {
                id: toolbar
                objectName: "fullscreenToolbar"
                visible: model.isFullscreen
                anchors { left: parent.left; right: parent.right }
                height: 64
                y: model.toolbarVisible ? 0 : -72
                Behavior on y { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                color: "#E6111827"
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: "#33FFFFFF"
                }
                HoverHandler {
                    onHoveredChanged: hovered ? model.showToolbar() : model.scheduleHideToolbar()
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 16
                    spacing: 12
                    Button {
                        flat: true
                        contentItem: RowLayout {
                            spacing: 6
                            Icon { name: "close"; size: 18; color: "white" }
                            Label { text: "关闭"; color: "white" }
                        }
                        onClicked: model.closePage()
                    }
                    Label {
                        Layout.fillWidth: true
                        text: model.title
                        color: "white"
                        font.pixelSize: 16
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label { text: "按 Esc 退出全屏"; color: "#CCFFFFFF"; font.pixelSize: 13 }
                    Button {
                        flat: true
                        contentItem: RowLayout {
                            spacing: 6
                            Icon { name: "fullscreen_exit"; size: 18; color: "white" }
                            Label { text: "退出全屏"; color: "white" }
                        }
                        background: Rectangle { radius: 4; color: "transparent"; border.color: "#99FFFFFF" }
                        onClicked: model.exitFullscreen()
                    }
                }
            }
        }
    }

    // Mock-exam pages: a round close button, windowed or in full screen.
    RoundButton {
        objectName: "mockExamCloseButton"
        visible: model.showMockExamClose
        x: 8; y: 8
        width: 38; height: 38
        ToolTip.visible: hovered
        ToolTip.text: "关闭模拟机考"
        hoverEnabled: true
        background: Rectangle {
            radius: 19
            color: "#1E3A8A"
            border.color: "#CCFFFFFF"
            border.width: 1
        }
        contentItem: Icon { name: "close"; size: 20; color: "white" }
        onClicked: model.closeMockExamPage()
    }
}
