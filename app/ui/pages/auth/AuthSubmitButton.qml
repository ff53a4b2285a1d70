import QtQuick
import Pellbrook

// The sign-in pages' full-width, fully rounded submit button.
FilledButton {
    implicitHeight: 52
    cornerRadius: 26
    font.pixelSize: 17
}
