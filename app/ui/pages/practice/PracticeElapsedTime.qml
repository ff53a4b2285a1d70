import QtQuick
import Pellbrook

// The mm:ss clock of the practice app bar; style it like any Text.
Text {
    property alias startTime: clock.startTime
    text: clock.text

    PracticeElapsedClock { id: clock }
}
