import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "互助": the balance and the ways to earn gold, the doors to the resource
// market, and (with the server's flag) the review reward. Its colours are
// the hub's own palette, also on the window's title bar.
Item {
    id: page
    objectName: "helpPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    readonly property var hub: Theme.resourceHub

    HelpPageModel {
        id: vm
        route: page.route
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: page.hub.background
        titleBarForegroundColor: page.hub.textPrimary
        buttonHoverColor: page.hub.accentSoft

        Rectangle {
            anchors.fill: parent
            color: page.hub.background
        }

        ScrollColumn {
            id: body
            objectName: "helpBody"
            anchors.fill: parent
            maxWidth: Math.min(720, page.width - 40)
            topPadding: 52
            bottomPadding: 32
            // Scrolls even when everything fits.
            boundsBehavior: Flickable.DragOverBounds
            spacing: Theme.spacingLarge

            // The title, and "+" for the upload form.
            Item {
                Layout.fillWidth: true
                implicitHeight: 44
                Label {
                    anchors.centerIn: parent
                    text: "互助"
                    font.pixelSize: Theme.fontSizeHeading
                    font.bold: true
                    color: page.hub.textPrimary
                }
                IconButton {
                    objectName: "hubUploadButton"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    iconName: "add"
                    label: "上传资源"
                    iconColor: page.hub.textPrimary
                    onClicked: vm.openUploadForm()
                }
            }

            // The balance, the sheet and the ledger.
            HubCard {
                hub: page.hub
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: Theme.spacingLarge
                    spacing: Theme.spacingMedium
                    HubIconPlate {
                        hub: page.hub
                        iconName: "monetization_on"
                        hue: page.hub.gold
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingSmall
                        Label {
                            text: "我的金币"
                            font.pixelSize: Theme.fontSizeBodyLarge
                            color: page.hub.textPrimary
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "hubBalance"
                            Layout.fillWidth: true
                            text: String(vm.balance)
                            font.pixelSize: Theme.fontSizeHeadingLarge
                            font.bold: true
                            color: page.hub.gold
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Theme.fontSizeBody
                            elide: Text.ElideRight
                        }
                    }
                    Button {
                        id: earn
                        objectName: "earn-gold-button"
                        text: "赚金币"
                        flat: true
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        font.pixelSize: Theme.fontSizeBody
                        font.bold: true
                        leftPadding: Theme.spacingLarge
                        rightPadding: Theme.spacingLarge
                        Accessible.name: text
                        Keys.onReturnPressed: KeyActivation.press(earn)
                        Keys.onEnterPressed: KeyActivation.press(earn)
                        onClicked: vm.openEarnGoldSheet()
                        contentItem: Label {
                            text: earn.text
                            font: earn.font
                            color: Theme.legibleOn(page.hub.accent, page.hub.accentSoft)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitHeight: 36
                            radius: 18
                            color: page.hub.accentSoft
                            Rectangle {
                                anchors.fill: parent
                                radius: parent.radius
                                color: Theme.withAlpha(page.hub.accent, earn.down ? 0.16 : (earn.hovered ? 0.08 : 0))
                            }
                            FocusRing { target: earn; targetRadius: 18 }
                        }
                    }
                    TextButton {
                        objectName: "goldHistoryButton"
                        text: "明细"
                        textColor: Theme.legibleOn(page.hub.accent, page.hub.surface)
                        onClicked: vm.openGoldHistory()
                    }
                }
            }

            // Every resource, open to everyone.
            AbstractButton {
                id: browse
                objectName: "browseAllButton"
                Layout.fillWidth: true
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                padding: Theme.spacingLarge
                Accessible.role: Accessible.Button
                Accessible.name: "浏览全部资源"
                Keys.onReturnPressed: KeyActivation.press(browse)
                Keys.onEnterPressed: KeyActivation.press(browse)
                onClicked: vm.browseAllResources()
                background: Rectangle {
                    radius: 16
                    color: page.hub.accentSoft
                    border.width: 1
                    border.color: Theme.withAlpha(page.hub.accent, 0.22)
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Theme.withAlpha(page.hub.textPrimary, browse.down ? 0.08 : (browse.hovered ? 0.04 : 0))
                    }
                    FocusRing { target: browse; targetRadius: 16 }
                }
                contentItem: RowLayout {
                    spacing: Theme.spacingMedium
                    Icon {
                        name: "menu_book"
                        size: 24
                        color: Theme.legibleOn(page.hub.accent, page.hub.accentSoft, 3)
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "浏览全部资源"
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.bold: true
                        color: page.hub.textPrimary
                        elide: Text.ElideRight
                    }
                    Icon {
                        name: "chevron_right"
                        size: 22
                        color: page.hub.textSecondary
                    }
                }
            }

            Label {
                Layout.topMargin: Theme.spacingSmall
                text: "我的资源"
                font.pixelSize: Theme.fontSizeBody
                font.bold: true
                color: page.hub.textSecondary
            }
            HubCard {
                hub: page.hub
                Layout.fillWidth: true
                HubRow {
                    objectName: "purchasedRow"
                    hub: page.hub
                    iconName: "shopping_cart"
                    hue: page.hub.orange
                    label: "已购买"
                    onClicked: vm.openPurchased()
                }
                HubDivider { hub: page.hub }
                HubRow {
                    objectName: "myUploadsRow"
                    hub: page.hub
                    iconName: "cloud"
                    hue: page.hub.green
                    label: "我的上传"
                    onClicked: vm.openMyUploads()
                }
                HubDivider { hub: page.hub }
                HubRow {
                    objectName: "uploadRow"
                    hub: page.hub
                    iconName: "file_upload"
                    hue: page.hub.accent
                    label: "上传资源"
                    onClicked: vm.openUploadForm()
                }
            }

            Label {
                objectName: "participationTitle"
                Layout.topMargin: Theme.spacingSmall
                visible: vm.showReviewReward
                text: "参与互助"
                font.pixelSize: Theme.fontSizeBody
                font.bold: true
                color: page.hub.textSecondary
            }
            HubCard {
                objectName: "participationCard"
                hub: page.hub
                Layout.fillWidth: true
                visible: vm.showReviewReward
                HubRow {
                    objectName: "reviewRow"
                    hub: page.hub
                    iconName: "star"
                    hue: page.hub.gold
                    label: "帮忙评价"
                    onClicked: vm.claimReviewReward()
                }
            }
        }
    }

    EarnGoldSheet {
        id: sheet
        hub: page.hub
        rows: vm.sheetRows
        onCloseAsked: vm.closeEarnGoldSheet()
        onActionAsked: key => vm.sheetAction(key)
    }
    Connections {
        target: vm
        function onSheetChanged() {
            if (vm.earnGoldSheetOpen) sheet.open()
            else sheet.close()
        }
    }
}
