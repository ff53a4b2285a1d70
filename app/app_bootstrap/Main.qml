import QtQuick
import QtQuick.Controls.Material
import Pellbrook

// The one window. Until the start-up sequence has succeeded it shows the blank
// placeholder (with the retry button after a failure), then the app for good.
// The app's QML is read only then, so the first frame waits for nothing but
// the placeholder.
Window {
    id: window
    objectName: "mainWindow"
    title: "青岚题库"
    color: Theme.startupBackground
    visible: false  // shown by the desktop set-up once the window options are applied

    Loader {
        objectName: "startupStage"
        anchors.fill: parent
        active: !StartupHost.bootstrap
        sourceComponent: Component {
            StartupPlaceholder {}
        }
    }
    Loader {
        objectName: "applicationStage"
        anchors.fill: parent
        active: StartupHost.bootstrap !== null
        source: "AppGenerations.qml"
        onLoaded: item.bootstrap = Qt.binding(() => StartupHost.bootstrap)
    }
}
