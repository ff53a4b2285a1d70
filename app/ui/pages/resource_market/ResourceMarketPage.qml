import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "资源市场": three tabs over one index, "资源市场", "我的购买" and "我的上传";
// a tab's list loads when it is first shown.
Item {
    id: page
    objectName: "resourceMarketPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    ResourceMarketPageModel {
        id: vm
        route: page.route
        tab: page.arguments.tab !== undefined ? page.arguments.tab : 0
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardTabAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: "资源市场"
            tabs: ["资源市场", "我的购买", "我的上传"]
            onCurrentIndexChanged: vm.tab = currentIndex
        }
        Binding { target: bar; property: "currentIndex"; value: vm.tab }

        RouteDeferredBuilder {
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            builder: Component {
                Item {
                    Binding { target: tabs; property: "currentIndex"; value: vm.tab }
                    SwipeView {
                        id: tabs
                        objectName: "resourceMarketTabs"
                        anchors.fill: parent
                        clip: true
                        onCurrentIndexChanged: vm.tab = currentIndex

                        MarketTab {
                            market: vm
                            onPreview: (address) => imagePreview.show(address)
                        }
                        Loader {
                            objectName: "purchasedTab"
                            property bool shown: false
                            active: shown || vm.tab === 1
                            onActiveChanged: if (active) shown = true
                            sourceComponent: MyResourcesTab {
                                kind: "purchased"
                                onPreview: (address) => imagePreview.show(address)
                            }
                        }
                        Loader {
                            objectName: "uploadedTab"
                            property bool shown: false
                            active: shown || vm.tab === 2
                            onActiveChanged: if (active) shown = true
                            sourceComponent: MyResourcesTab {
                                kind: "uploaded"
                                onPreview: (address) => imagePreview.show(address)
                            }
                        }
                    }
                }
            }
        }
    }

    ResourceImagePreview { id: imagePreview }

    AppDialog {
        id: buyDialog
        objectName: "buyConfirmation"
        title: "购买资源"
        // Esc, a press outside or "取消": nothing is bought.
        onClosed: if (vm.confirmingBuy) vm.cancelBuy()
        contentItem: ColumnLayout {
            spacing: Theme.spacingSmall
            Label {
                objectName: "buyQuestion"
                Layout.fillWidth: true
                text: vm.buyQuestion
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            RowLayout {
                spacing: Theme.spacingTiny
                Icon { name: "monetization_on"; size: 18; color: Theme.legibleOn(Theme.warning, Theme.cardColor, 3) }
                Label {
                    objectName: "buyBalance"
                    text: vm.buyBalance
                    font.pixelSize: Theme.fontSizeBody
                    font.bold: true
                    color: vm.canAffordBuy ? Theme.onSurface : Theme.legibleOn(Theme.failure, Theme.cardColor)
                }
            }
        }
        buttons: [
            TextButton {
                objectName: "cancelBuy"
                text: "取消"
                onClicked: buyDialog.close()
            },
            TextButton {
                objectName: "confirmBuy"
                text: vm.canAffordBuy ? "购买" : "金币不足"
                enabled: vm.canAffordBuy
                onClicked: { vm.confirmBuy(); buyDialog.close() }
            }
        ]
    }

    AppDialog {
        id: reportDialog
        objectName: "reportConfirmation"
        title: "反馈资源无效"
        text: "确认要反馈该资源无效吗？我们将在24小时内处理你的反馈。"
        // Esc, a press outside or "取消": nothing is reported.
        onClosed: if (vm.confirmingReport) vm.cancelReport()
        buttons: [
            TextButton {
                objectName: "cancelReport"
                text: "取消"
                onClicked: reportDialog.close()
            },
            TextButton {
                objectName: "confirmReport"
                text: "确认"
                onClicked: { vm.confirmReport(); reportDialog.close() }
            }
        ]
    }
    Connections {
        target: vm
        function onBuyChanged() {
            if (vm.confirmingBuy && !buyDialog.opened) buyDialog.open()
        }
        function onReportChanged() {
            if (vm.confirmingReport && !reportDialog.opened) reportDialog.open()
        }
    }
}
