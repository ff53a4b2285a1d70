import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The progress and countdown cards on the home header, side by side, of one
// width and one height; the countdown card carries the old-question filter.
// They are cards of their own on the bar: small text on the bar's colour
// would not be legible in every theme.
RowLayout {
    id: cards
    property HomePageModel home
    spacing: Theme.spacingMedium

    component HeaderCard: Rectangle {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        implicitHeight: 96
        radius: Theme.radiusMedium
        color: Theme.cardColor
    }

    HeaderCard {
        objectName: "progressCard"
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.spacingLarge
            spacing: Theme.spacingSmall
            Label {
                text: "练题进度"
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }
            // Made only on a failure: a hidden text still has its glyphs
            // rasterized and kept by the renderer.
            Loader {
                objectName: "progressFailure"
                active: cards.home.status === "error"
                visible: active
                sourceComponent: RowLayout {
                    spacing: 6
                    Icon { name: "error_outline"; size: 22; color: Theme.failure }
                    Label { text: "加载失败"; font.pixelSize: Theme.fontSizeSubtitle; color: Theme.failure }
                }
            }
            Label {
                objectName: "progressText"
                visible: cards.home.status !== "error"
                text: cards.home.progressText
                font.pixelSize: Theme.fontSizeDisplaySmall
                font.bold: true
                color: Theme.onSurface
            }
            Item { Layout.fillHeight: true }
            ProgressLine {
                visible: cards.home.status !== "error"
                Layout.fillWidth: true
                implicitHeight: 4
                value: cards.home.progressValue
            }
        }
    }

    HeaderCard {
        objectName: "countdownCard"
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.spacingLarge
            spacing: Theme.spacingSmall
            Label {
                text: "考试倒计时"
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }
            RowLayout {
                spacing: 6
                Icon {
                    name: cards.home.status === "error" ? "error_outline" : "timer"
                    size: 22
                    color: cards.home.status === "error" ? Theme.failure : Theme.accent
                }
                Label {
                    objectName: "countdownText"
                    visible: cards.home.status !== "error"
                    text: cards.home.countdownText
                    font.pixelSize: Theme.fontSizeDisplaySmall
                    font.bold: true
                    color: Theme.onSurface
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: filterChip
                    objectName: "filterChip"
                    visible: cards.home.status !== "error"
                    enabled: !cards.home.filterBusy
                    checkable: false
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.CheckBox
                    Accessible.checkable: true
                    Accessible.checked: cards.home.filterOn
                    Accessible.name: "过滤过时题"
                    implicitHeight: 30
                    leftPadding: 10
                    rightPadding: 12
                    Keys.onReturnPressed: KeyActivation.press(filterChip)
                    Keys.onEnterPressed: KeyActivation.press(filterChip)
                    onClicked: cards.home.toggleFilter()
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: cards.home.filterOn ? "已过滤过时题，点按显示全部" : "点按过滤过时题"
                    background: Rectangle {
                        radius: height / 2
                        color: cards.home.filterOn ? Theme.accent
                                                   : Theme.withAlpha(Theme.accent, filterChip.hovered ? 0.08 : 0)
                        border.width: cards.home.filterOn ? 0 : 1
                        border.color: Theme.outline
                        FocusRing { target: filterChip; targetRadius: filterChip.height / 2 }
                    }
                    contentItem: RowLayout {
                        spacing: 4
                        // The filled icon when on, the outlined one when off.
                        Icon {
                            name: cards.home.filterOn ? "filter_alt" : "filter_list"
                            size: 16
                            color: cards.home.filterOn ? Theme.onAccent : Theme.accent
                        }
                        Label {
                            text: "过滤"
                            font.pixelSize: Theme.fontSizeSmall
                            font.bold: cards.home.filterOn
                            color: cards.home.filterOn ? Theme.onAccent : Theme.accent
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
