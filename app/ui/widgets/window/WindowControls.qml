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

    readonly property color resolvedIconColor: iconColor !== undefined ? iconColor : Theme.windowIcon
    readonly property color resolvedButtonColor: buttonColor !== undefined ? buttonColor : Theme.windowButton
    readonly property color resolvedHoverColor: hoverColor !== undefined ? hoverColor : Theme.windowButtonHover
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
            hoverIconColor: Theme.windowCloseHoverIcon
            backgroundColor: controls.resolvedButtonColor
            hoverBackgroundColor: Theme.windowCloseHover
            tooltip: controls.tooltips
            onPressed: if (controls.controller) controls.controller.close()
        }
    }
}
