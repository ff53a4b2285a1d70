import QtQuick

// The slot above every page. The frame's bar is the window's only title bar,
// so this one takes no room.
Item {
    implicitWidth: 0
    implicitHeight: 0
}
