import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The practice screen's settings: the font size (80 % … 200 %) and paging by
// swiping. Esc closes it (the sheet's own rule).
Sheet {
    id: settingsSheet
    required property PracticePageModel screen

    objectName: "settingsSheet"
    maxWidth: 640
    padding: 20
    topPadding: 12

    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "设置"
                font.pixelSize: Theme.fontSizeTitleLarge
                font.bold: true
                color: Theme.onSurface
            }
            IconButton {
                objectName: "settingsClose"
                focusPolicy: Qt.TabFocus
                iconName: "close"
                label: "关闭"
                onClicked: settingsSheet.close()
            }
        }
        Label {
            text: "字体大小"
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label { text: "A"; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurfaceVariant }
            Slider {
                id: fontSlider
                objectName: "fontSlider"
                FocusRing {}
                Layout.fillWidth: true
                from: 0.8; to: 2.0; stepSize: 0.1
                snapMode: Slider.SnapAlways
                value: settingsSheet.screen.fontMultiple
                onMoved: settingsSheet.screen.setFontMultiple(value)
                ToolTip {
                    parent: fontSlider.handle
                    visible: fontSlider.pressed
                    text: settingsSheet.screen.fontPercentText
                }
            }
            Label { text: "A"; font.pixelSize: Theme.fontSizeHeadingLarge; color: Theme.onSurfaceVariant }
        }
        Label {
            objectName: "fontPercent"
            Layout.alignment: Qt.AlignHCenter
            text: "当前: " + settingsSheet.screen.fontPercentText
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "左右滑动切题"; font.pixelSize: Theme.fontSizeSubtitle; color: Theme.onSurface }
                Label {
                    Layout.fillWidth: true
                    text: "支持触摸、鼠标拖拽和触控板横滑"
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }
            AppSwitch {
                objectName: "swipeSwitch"
                checked: settingsSheet.screen.swipeEnabled
                onToggled: settingsSheet.screen.setSwipeEnabled(checked)
            }
        }
        Item { Layout.preferredHeight: 8 }
    }
}
