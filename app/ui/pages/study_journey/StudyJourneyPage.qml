import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One study-journey course: its web page fills the page; a card covers it
// while it loads or after a failure, and a guest sees a login prompt over it.
Rectangle {
    id: page
    objectName: "studyJourneyPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    property int entryId: 0
    // A pushed page is in use while shown; the tab sets it from its visibility.
    property bool active: page.arguments.active === true
    readonly property alias model: vm
    color: Theme.pageBackground

    StudyJourneyPageModel {
        id: vm
        route: page.route
        arguments: page.arguments
        active: page.active
        entryId: page.entryId
        window: page.Window.window
    }

    WebViewHost {
        anchors.fill: parent
        visible: vm.webView !== null && vm.status !== "error"
        view: vm.webView
    }

    // Over the web page while it loads, after a failure, or before it exists.
    Rectangle {
        anchors.fill: parent
        visible: vm.status !== "ready" || vm.webView === null
        color: Theme.pageBackground

        AppCard {
            objectName: "studyJourneyLoadingCard"
            visible: vm.status !== "error"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, 360)
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                Spinner { Layout.alignment: Qt.AlignHCenter }
                Label {
                    Layout.fillWidth: true
                    text: vm.loadingTitle
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.bold: true
                    color: Theme.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                ProgressLine {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(parent.width, 280)
                    value: vm.progress / 100
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: vm.progress + "%"
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.onSurfaceVariant
                }
            }
        }

        AppCard {
            objectName: "studyJourneyErrorCard"
            visible: vm.status === "error"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, 400)
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "cloud_off"
                    size: 56
                    color: Theme.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    text: vm.errorText
                    font.pixelSize: Theme.fontSizeBodyLarge
                    color: Theme.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: Theme.spacingMedium
                    OutlinedButton {
                        objectName: "studyJourneyCloseButton"
                        text: "返回"
                        onClicked: vm.close()
                    }
                    FilledButton {
                        objectName: "studyJourneyRetryButton"
                        iconName: "refresh"
                        text: "重试"
                        onClicked: vm.retry()
                    }
                }
            }
        }
    }

    // A guest sees the course behind a cover that asks for a login; an error
    // card stays uncovered, so "重试" and "返回" stay in reach.
    Rectangle {
        objectName: "studyJourneyLoginPrompt"
        anchors.fill: parent
        visible: vm.loginPromptShown && vm.status !== "error"
        color: Theme.backdrop
        // The course behind stays out of reach while the cover shows.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: wheel => wheel.accepted = true }

        AppCard {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, 360)
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "lock"
                    size: 44
                    color: Theme.accent
                }
                Label {
                    Layout.fillWidth: true
                    text: "登录后查看完整内容"
                    font.pixelSize: Theme.fontSizeTitle
                    font.bold: true
                    color: Theme.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                FilledButton {
                    objectName: "studyJourneyLoginButton"
                    Layout.fillWidth: true
                    text: "去登录"
                    enabled: !vm.loggingIn
                    busy: vm.loggingIn
                    onClicked: vm.login()
                }
            }
        }
    }
}
