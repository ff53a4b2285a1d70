import QtQuick
import QtQuick.Controls.Material
import Pellbrook

// The one window. Until the start-up sequence has succeeded it shows the blank
// placeholder (with the retry button after a failure), then the app for good.
Window {
    id: window
    objectName: "mainWindow"
    title: "青岚题库"
    color: Theme.startupBackground
    visible: false  // shown by the desktop set-up once the window options are applied

    Loader {
        id: stage
        objectName: "startupStage"
        anchors.fill: parent
        sourceComponent: StartupHost.bootstrap ? application : placeholder
    }
    Component {
        id: placeholder
        StartupPlaceholder {}
    }
    Component {
        id: application
        AppGenerations { bootstrap: StartupHost.bootstrap }
    }
}
