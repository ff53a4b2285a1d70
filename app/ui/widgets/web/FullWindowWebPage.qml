import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The full-window web page: full screen on open, the content edge to edge, a
// toolbar that slides in from the top edge, and on mock-exam pages a round
// close button.
Rectangle {
    id: page
    objectName: "fullWindowWebPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    property var closeAction
    readonly property alias model: model
    color: Theme.webPage

    FullWindowWebPageModel {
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

            readonly property bool showContent: model.status !== "error" && (model.webView !== null || model.status === "loading")

            WebViewHost {
                anchors.fill: parent
                view: model.webView
                visible: content.showContent
            }
            WebLoadingView {
                objectName: "web-content-loading"
                anchors.fill: parent
                color: Theme.webPage
                textColor: Theme.pageErrorText
                visible: content.showContent && (model.status === "loading" || !model.webView)
                text: "正在为您加载内容..."
            }
            WebErrorView {
                objectName: "webErrorView"
                anchors.fill: parent
                color: Theme.webPage
                iconColor: Theme.webErrorIcon
                textColor: Theme.pageErrorText
                buttonColor: Theme.webAccent
                buttonTextColor: Theme.webOnAccent
                visible: !content.showContent
                message: model.errorText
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
                color: Theme.webHint
                Label {
                    id: hintLabel
                    anchors.centerIn: parent
                    text: "鼠标移到顶部可关闭，按 Esc 可退出全屏"
                    color: Theme.webOnDark
                    font.pixelSize: Theme.fontSizeSmall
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
                color: Theme.webToolbar
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: Theme.webToolbarLine
                }
                HoverHandler {
                    onHoveredChanged: hovered ? model.showToolbar() : model.scheduleHideToolbar()
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 16
                    spacing: 12
                    TextButton {
                        objectName: "fullscreenCloseButton"
                        iconName: "close"
                        text: "关闭"
                        textColor: Theme.webOnDark
                        onClicked: model.closePage()
                    }
                    Label {
                        Layout.fillWidth: true
                        text: model.title
                        color: Theme.webOnDark
                        font.pixelSize: Theme.fontSizeSubtitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label { text: "按 Esc 退出全屏"; color: Theme.webOnDarkMuted; font.pixelSize: Theme.fontSizeSmall }
                    TextButton {
                        objectName: "exitFullscreenButton"
                        iconName: "fullscreen_exit"
                        text: "退出全屏"
                        textColor: Theme.webOnDark
                        background: Rectangle {
                            implicitHeight: 36
                            radius: Theme.radiusMedium
                            color: "transparent"
                            border.color: Theme.webOnDarkOutline
                            FocusRing { target: parent.parent; ringColor: Theme.webOnDark }
                        }
                        onClicked: model.exitFullscreen()
                    }
                }
            }
        }
    }

    // Mock-exam pages: a round close button, windowed or in full screen.
    IconButton {
        objectName: "mockExamCloseButton"
        readonly property bool backControl: true
        visible: model.showMockExamClose
        x: 8; y: 8
        width: 38; height: 38
        iconName: "close"
        iconSize: 20
        iconColor: Theme.webOnDark
        label: "关闭模拟机考"
        background: Rectangle {
            radius: 19
            color: Theme.webCloseButton
            border.color: Theme.webOnDarkMuted
            border.width: 1
            FocusRing { target: parent.parent; targetRadius: 19; ringColor: Theme.webCloseButton }
        }
        onClicked: model.closeMockExamPage()
    }
}
