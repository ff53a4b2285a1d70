import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "资料预览": an image in the zoomable viewer, else the shared web view (a
// framed PDF or the address itself) under a spinner while it loads. When the
// material cannot be shown, a column offers the system browser instead.
Item {
    id: page
    objectName: "pdfResourcePreviewPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    PdfResourcePreviewPageModel {
        id: vm
        route: page.route
        title: page.arguments.title || ""
        url: page.arguments.url || ""
        format: page.arguments.format || ""
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: vm.title
            showBack: true
            centerTitle: false
        }

        Item {
            objectName: "previewBody"
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

            ZoomableImageViewer {
                objectName: "previewImage"
                anchors.fill: parent
                visible: vm.isImage && vm.status !== "error"
                source: vm.imageSource
                errorText: "缩略图加载失败，请返回后重试。"
            }
            WebViewHost {
                objectName: "previewWeb"
                anchors.fill: parent
                visible: !vm.isImage && vm.status !== "error"
                view: vm.webView
            }
            Spinner {
                objectName: "previewSpinner"
                anchors.centerIn: parent
                visible: vm.status === "loading"
            }

            ColumnLayout {
                objectName: "previewError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.spacingXLarge, 420)
                spacing: Theme.spacingLarge
                visible: vm.status === "error"

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error_outline"
                    size: 56
                    color: Theme.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: vm.headline
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: vm.errorText
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurfaceVariant
                }
                FilledButton {
                    objectName: "openInBrowserButton"
                    Layout.alignment: Qt.AlignHCenter
                    iconName: "open_in_browser"
                    text: vm.browserButtonText
                    onClicked: vm.openInSystemBrowser()
                }
            }
        }
    }
}
