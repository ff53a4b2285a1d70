import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "模拟机考" from the home page: the mismatch notice, the launcher (papers by
// kind, the user's own exams, the learning screen and the legacy way), or the
// legacy web page in its place.
Item {
    id: page
    objectName: "mockExamRoute"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    HostedExamLauncherPageModel {
        id: vm
        route: page.route
        url: page.arguments.url || ""
        title: page.arguments.title || "模拟机考"
        headers: page.arguments.headers || ({})
    }

    Loader {
        id: legacy
        objectName: "mockExamLegacyPage"
        anchors.fill: parent
        active: vm.stage === "legacy"
        sourceComponent: Component {
            FullWindowWebPage {
                arguments: vm.legacyArguments
                router: page.router
                route: page.route
            }
        }
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        visible: !legacy.active
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: vm.mismatch ? "模拟机考" : vm.appBarTitle
            showBack: page.router !== null && page.router.canPop
            router: page.router
        }

        Label {
            objectName: "mockExamMismatch"
            visible: vm.mismatch
            anchors { top: bar.bottom; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
            text: "账号或科目已变化，请返回后重新进入。"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            font.pixelSize: Theme.fontSizeBodyLarge
        }

        AsyncValueView {
            objectName: "mockExamLauncher"
            visible: !vm.mismatch
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            status: vm.status
            errorText: vm.errorText

            ListView {
                id: list
                objectName: "mockExamEntries"
                anchors.fill: parent
                clip: true
                spacing: Theme.spacingSmall
                topMargin: Theme.spacingLarge
                bottomMargin: Theme.spacingLarge
                ScrollBar.vertical: ScrollBar {}
                model: vm.entries
                readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, Theme.readingWidth)

                header: Item {
                    width: list.width
                    height: headerColumn.implicitHeight + Theme.spacingMedium
                    ColumnLayout {
                        id: headerColumn
                        x: (list.width - width) / 2
                        width: list.columnWidth
                        spacing: Theme.spacingSmall

                        TextButton {
                            objectName: "mockExamLearning"
                            text: "学习记录与统计"
                            iconName: "trending_up"
                            enabled: !vm.opening
                            onClicked: vm.openLearning()
                        }

                        AppCard {
                            id: notice
                            objectName: "mockExamNewExamsOff"
                            Layout.fillWidth: true
                            visible: !vm.newExamsEnabled
                            RowLayout {
                                width: notice.availableWidth
                                spacing: Theme.spacingMedium
                                Label {
                                    Layout.fillWidth: true
                                    text: "新版暂不开放新考试，已有考试可继续。"
                                    wrapMode: Text.Wrap
                                    font.pixelSize: Theme.fontSizeBody
                                    color: Theme.onSurface
                                }
                                TextButton {
                                    objectName: "mockExamLegacy"
                                    text: "进入旧版机考"
                                    enabled: !vm.opening
                                    onClicked: vm.openLegacy()
                                }
                            }
                        }

                        Flow {
                            objectName: "mockExamKinds"
                            Layout.fillWidth: true
                            spacing: Theme.spacingSmall
                            Repeater {
                                model: vm.kinds
                                delegate: ChoiceChip {
                                    required property var modelData
                                    objectName: "mockExamKind-" + modelData.kind
                                    text: modelData.label
                                    selected: vm.kind === modelData.kind
                                    enabled: !vm.opening
                                    onClicked: vm.selectKind(modelData.kind)
                                }
                            }
                        }
                    }
                }

                delegate: Item {
                    required property var modelData
                    required property int index
                    width: list.width
                    height: card.implicitHeight
                    CardButton {
                        id: card
                        objectName: "mockExamEntry-" + index
                        x: (list.width - width) / 2
                        width: list.columnWidth
                        enabled: !vm.opening
                        Accessible.name: modelData.title
                        onClicked: vm.openEntry(index)
                        contentItem: RowLayout {
                            spacing: Theme.spacingMedium
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Label {
                                    objectName: "mockExamEntryTitle"
                                    Layout.fillWidth: true
                                    text: modelData.title
                                    font.pixelSize: Theme.fontSizeBodyLarge
                                    font.weight: Font.Medium
                                    color: Theme.onSurface
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    objectName: "mockExamEntrySubtitle"
                                    Layout.fillWidth: true
                                    text: modelData.subtitle
                                    font.pixelSize: Theme.fontSizeSmall
                                    color: Theme.onSurfaceVariant
                                }
                            }
                            Icon {
                                Layout.alignment: Qt.AlignVCenter
                                name: "chevron_right"
                                size: 22
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }

                footer: Item {
                    width: list.width
                    height: footerColumn.implicitHeight + Theme.spacingLarge
                    ColumnLayout {
                        id: footerColumn
                        x: (list.width - width) / 2
                        y: Theme.spacingMedium
                        width: list.columnWidth
                        spacing: Theme.spacingSmall

                        Spinner {
                            objectName: "mockExamListSpinner"
                            Layout.alignment: Qt.AlignHCenter
                            size: 24
                            running: vm.loading
                            visible: vm.loading
                        }
                        Label {
                            objectName: "mockExamEmpty"
                            Layout.fillWidth: true
                            visible: vm.emptyText !== ""
                            text: vm.emptyText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            objectName: "mockExamListError"
                            Layout.fillWidth: true
                            visible: vm.listError !== ""
                            text: ErrorPresenter.friendlyMessage(vm.listError)
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurfaceVariant
                        }
                        TextButton {
                            objectName: "mockExamMore"
                            Layout.alignment: Qt.AlignHCenter
                            visible: vm.moreLabel !== ""
                            text: vm.moreLabel
                            enabled: !vm.opening
                            onClicked: vm.loadMore()
                        }
                    }
                }
            }
        }
    }
}
