import QtQuick
import QtQuick.Layouts
import Pellbrook

// The window buttons: the page's title-bar actions, then minimise,
// maximise / restore and close. The frame builds the one visible strip; the
// strips that page headers and app bars build (showInsideFrame off) render
// nothing, so only one set of window buttons is ever shown.
Item {
    id: controls
    property var iconColor       // undefined: the theme's default
    property var buttonColor     // undefined: the theme's default
    property var hoverColor      // undefined: the theme's default
    property var actions: []
    property DesktopWindowFrameModel controller
    property bool showInsideFrame: false
    property var maximized       // undefined: the controller's answer
    property bool tooltips: true

    readonly property bool dark: Theme.dark
    readonly property color resolvedIconColor: iconColor !== undefined ? iconColor
                                                                       : (dark ? "#F1F5F9" : "#334155")
    readonly property color resolvedButtonColor: buttonColor !== undefined
                                                 ? buttonColor
                                                 : (dark ? Qt.rgba(0, 0, 0, 0.18) : Qt.rgba(1, 1, 1, 0.72))
    readonly property color resolvedHoverColor: hoverColor !== undefined
                                                ? hoverColor
                                                : (dark ? Qt.rgba(1, 1, 1, 0.16)
                                                        : Qt.rgba(0xCB / 255, 0xD5 / 255, 0xE1 / 255, 0.72))
    readonly property bool isMaximized: maximized !== undefined ? maximized
                                                                : (controller ? controller.maximized : false)

    visible: showInsideFrame
    implicitWidth: visible ? strip.implicitWidth : 0
    implicitHeight: visible ? strip.implicitHeight : 0

    RowLayout {
        id: strip
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Item { implicitWidth: 8 }

        Repeater {
            model: controls.actions
            delegate: RowLayout {
                required property var modelData
                spacing: 0
                WindowButton {
                    iconName: modelData.icon
                    label: modelData.tooltip
                    iconColor: modelData.iconColor.valid ? modelData.iconColor : controls.resolvedIconColor
                    backgroundColor: controls.resolvedButtonColor
                    hoverBackgroundColor: controls.resolvedHoverColor
                    tooltip: controls.tooltips
                    onPressed: modelData.trigger()
                }
                Item { implicitWidth: 4 }
            }
        }

        WindowButton {
            objectName: "desktop-window-minimize"
            iconName: "remove"
            label: "最小化"
            iconColor: controls.resolvedIconColor
            backgroundColor: controls.resolvedButtonColor
            hoverBackgroundColor: controls.resolvedHoverColor
            tooltip: controls.tooltips
            onPressed: if (controls.controller) controls.controller.minimize()
        }
        Item { implicitWidth: 4 }
        WindowButton {
            objectName: "desktop-window-maximize"
            iconName: controls.isMaximized ? "filter_none" : "crop_square"
            iconSize: controls.isMaximized ? 14 : 16
            label: controls.isMaximized ? "还原" : "最大化"
            iconColor: controls.resolvedIconColor
            backgroundColor: controls.resolvedButtonColor
            hoverBackgroundColor: controls.resolvedHoverColor
            tooltip: controls.tooltips
            onPressed: if (controls.controller) controls.controller.requestToggleMaximize()
        }
        Item { implicitWidth: 4 }
        WindowButton {
            objectName: "desktop-window-close"
            iconName: "close"
            label: "关闭"
            iconColor: controls.resolvedIconColor
            hoverIconColor: "white"
            backgroundColor: controls.resolvedButtonColor
            hoverBackgroundColor: Qt.rgba(0.90, 0.11, 0.14, 0.8)
            tooltip: controls.tooltips
            onPressed: if (controls.controller) controls.controller.close()
        }
    }
}
