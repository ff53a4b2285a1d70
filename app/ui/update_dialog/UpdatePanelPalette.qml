import QtQuick

// The update panel's own colours, independent of the app theme: every colour
// of the panel comes from here.
QtObject {
    property bool dark: false

    readonly property color accent: dark ? "#6993FF" : "#2F6BFF"
    readonly property color failure: dark ? "#FF8C83" : "#C4433C"
    readonly property color success: dark ? "#4BC785" : "#298A50"
    readonly property color surface: dark ? "#292B30" : "#FFFFFF"
    readonly property color border: dark ? "#3D4047" : "#E1E4EA"
    readonly property color card: dark ? "#32353B" : "#F5F7FB"
    readonly property color text: dark ? "#F1F2F5" : "#1B1D22"
    readonly property color subtext: dark ? "#B4B8C2" : "#5B606B"
    readonly property color textOnAccent: "#FFFFFF"
}
