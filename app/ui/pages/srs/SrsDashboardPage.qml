import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The flash-card dashboard: today's banner, today's figures and the
// recommended decks.
Item {
    id: page
    objectName: "srsDashboardPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    readonly property var colors: Theme.flashCards

    SrsDashboardPageModel {
        id: vm
        route: page.route
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "学习"
        showBack: true
        router: page.router
    }

    AsyncValueView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        canRetry: true
        retryText: "重新加载"
        onRetry: vm.retry()

        ScrollColumn {
            anchors.fill: parent
            spacing: Theme.spacingLarge

            Rectangle {
                objectName: "srsBanner"
                Layout.fillWidth: true
                implicitHeight: bannerColumn.implicitHeight + 2 * Theme.spacingXLarge
                radius: Theme.radiusLarge
                color: page.colors.banner
                ColumnLayout {
                    id: bannerColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingXLarge }
                    spacing: Theme.spacingMedium
                    RowLayout {
                        spacing: Theme.spacingSmall
                        Icon {
                            name: "notifications"
                            size: 20
                            color: page.colors.onBanner
                        }
                        Label {
                            text: "2026年1月12日"
                            font.pixelSize: Theme.fontSizeBody
                            color: page.colors.onBannerMuted
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "将来的你一定会感激现在拼命的自己。"
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontSizeTitleLarge
                        font.bold: true
                        color: page.colors.onBanner
                    }
                    Label {
                        objectName: "srsTodayLine"
                        text: vm.todayLine
                        font.pixelSize: Theme.fontSizeBody
                        color: page.colors.onBannerMuted
                    }
                    FilledButton {
                        objectName: "srsStartStudy"
                        Layout.fillWidth: true
                        text: "开始学习"
                        fillColor: page.colors.bannerAction
                        textColor: page.colors.onBannerAction
                        onClicked: vm.startStudy()
                    }
                }
            }

            Label {
                text: "今日学习"
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                color: Theme.onSurface
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: figureRow.implicitHeight + 2 * Theme.spacingXLarge
                radius: Theme.radiusMedium
                color: page.colors.panel
                border.width: 1
                border.color: Theme.outlineVariant
                RowLayout {
                    id: figureRow
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                              margins: Theme.spacingLarge }
                    Repeater {
                        model: vm.figures
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: Theme.spacingTiny
                            RowLayout {
                                Layout.alignment: Qt.AlignHCenter
                                spacing: 2
                                Label {
                                    text: modelData.value
                                    font.pixelSize: Theme.fontSizeDisplaySmall
                                    font.bold: true
                                    color: page.colors.tones.green
                                }
                                Label {
                                    Layout.alignment: Qt.AlignBaseline
                                    text: modelData.unit
                                    font.pixelSize: Theme.fontSizeSmall
                                    color: page.colors.onPanelMuted
                                }
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: modelData.label
                                font.pixelSize: Theme.fontSizeSmall
                                color: page.colors.onPanelMuted
                            }
                        }
                    }
                }
            }

            Label {
                text: "推荐卡包"
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                color: Theme.onSurface
            }
            Repeater {
                model: vm.decks
                CardButton {
                    objectName: "srsDeck" + index
                    Layout.fillWidth: true
                    onClicked: vm.openDeck(index)
                    contentItem: RowLayout {
                        spacing: Theme.spacingLarge
                        Rectangle {
                            implicitWidth: 48
                            implicitHeight: 48
                            radius: Theme.radiusMedium
                            color: Theme.withAlpha(page.colors.tones[modelData.tone], page.colors.tint)
                            Icon {
                                anchors.centerIn: parent
                                name: "menu_book"
                                color: page.colors.tones[modelData.tone]
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacingTiny
                            Label {
                                Layout.fillWidth: true
                                text: modelData.title
                                font.pixelSize: Theme.fontSizeSubtitle
                                font.bold: true
                                color: page.colors.onPanel
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.subtitle
                                font.pixelSize: Theme.fontSizeSmall
                                color: page.colors.onPanelMuted
                            }
                        }
                        Label {
                            text: modelData.countText
                            font.pixelSize: Theme.fontSizeBody
                            font.bold: true
                            color: page.colors.tones[modelData.tone]
                        }
                    }
                }
            }
        }
    }
}
