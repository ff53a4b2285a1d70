import QtQuick
import QtQuick.Controls
import Pellbrook

// Blank while the start-up runs: the window's own colour, with nothing drawn
// over it, so that the first frame is a clear and no shader has to be built for
// it (the software renderer compiles one on first use, tens of milliseconds).
// After a failure, the retry button (built only then: its text and icon would
// load fonts before the first frame).
Item {
    objectName: "desktopStartup"

    Loader {
        anchors.centerIn: parent
        active: StartupHost.startupFailed
        sourceComponent: Component {
            FilledButton {
                objectName: "startupRetryButton"
                fillColor: Theme.startupAccent
                textColor: Theme.startupOnAccent
                iconName: "refresh"
                text: "启动失败，点击重试"
                font.pixelSize: Theme.fontSizeBodyLarge
                onClicked: StartupHost.retry()
            }
        }
    }
}
