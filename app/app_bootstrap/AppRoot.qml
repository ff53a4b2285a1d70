import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The root of one generation, in the stored theme: the window frame around
// the privacy gate around the title-bar slot and the current page.
Item {
    id: root
    objectName: "appRoot"
    property AppBootstrap bootstrap

    AppRootModel {
        id: app
        bootstrap: root.bootstrap
        onUpdateReadyToInstall: root.showUpdateDialog()
        onNotice: (text) => appSnackBar.show(text, 4000, false)
    }

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.accent
    Material.background: Theme.pageBackground
    Material.foreground: Theme.onSurface

    DesktopWindowFrame {
        id: frame
        objectName: "desktopWindowFrame"
        anchors.fill: parent

        // Nothing of the app is built until the agreement is accepted.
        PrivacyAgreementGate {
            anchors.fill: parent
            // Loaded by URL on the first document, not with the gate.
            documentPage: Qt.resolvedUrl("../ui/pages/webview/AgreementDocumentPage.qml")
            content: Component {
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    CustomTitleBar {
                        Layout.fillWidth: true
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        color: Theme.pageBackground
                        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Linear } }

                        RouterView {
                            anchors.fill: parent
                            router: app.router
                        }
                    }
                }
            }
        }
    }

    // The one update dialog, built when first shown: most runs never show it.
    // Named by its file, so that its types are not even loaded before then.
    Loader {
        id: updateDialog
        active: false
        source: "../ui/update_dialog/UpdateDialog.qml"
    }

    // The one dialog, following the update service's check.
    function showUpdateDialog() {
        updateDialog.active = true
        updateDialog.item.service = app.updateService()
        updateDialog.item.showOnce()
    }

    // A page's "检查更新".
    Connections {
        target: UpdateDialogRequests
        function onRequested() { root.showUpdateDialog() }
    }

    SnackBar {
        id: appSnackBar
        objectName: "appSnackBar"
        // Above the shell's tab bar (64 px) while it is shown.
        bottomSpacing: app.router && app.router.shellShown ? 64 + 16 : 16
        Connections {
            target: AppMessenger
            function onRequested(text, durationMs, failure) { appSnackBar.show(text, durationMs, failure) }
        }
    }

    Shortcut {
        sequence: "Ctrl+Shift+F5"
        enabled: DebugActions.enabled
        onActivated: DebugActions.restartApp()
    }
}
