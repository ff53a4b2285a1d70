import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "上传资源": the notice, then the card of six rows (title, cloud disk, price,
// category, screenshot, introduction) and "提交". Built once the page has
// entered; a spinner while the categories load.
Item {
    id: page
    objectName: "resourceUploadPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    ResourceUploadPageModel {
        id: vm
        route: page.route
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: "上传资源"
            showBack: true
        }

        Item {
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

            Spinner {
                objectName: "categoriesSpinner"
                anchors.centerIn: parent
                size: 32
                running: vm.ready && vm.categoriesLoading
            }

            Loader {
                anchors.fill: parent
                active: vm.ready && !vm.categoriesLoading
                sourceComponent: form
            }
        }
    }

    // A tappable row of the card: the kit's tint for hover and press and its
    // focus ring (the style's ripple is a loose disc without a GPU).
    component FormRow: ItemDelegate {
        id: formRow
        Layout.fillWidth: true
        background: Rectangle {
            radius: Theme.radiusMedium
            color: Theme.withAlpha(Theme.onSurface, formRow.down ? 0.10 : (formRow.hovered ? 0.04 : 0))
            FocusRing { target: formRow }
        }
    }

    component RowIcon: Icon {
        Layout.alignment: Qt.AlignVCenter
        size: 22
        color: Theme.onSurfaceVariant
    }

    Component {
        id: form
        ScrollColumn {
            objectName: "uploadForm"
            maxWidth: Theme.formWidth
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingLarge

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingMedium
                Icon { name: "cloud_upload"; size: 32; color: Theme.accent }
                Label {
                    Layout.fillWidth: true
                    text: "请上传永久有效网盘地址，系统会定时扫描下架无效网盘"
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
            }

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacingMedium

                    FormTextField {
                        id: titleField
                        objectName: "titleField"
                        Layout.fillWidth: true
                        iconName: "title"
                        placeholderText: "请输入标题(6-30)"
                        text: vm.title
                        onEdited: (text) => vm.title = text
                        Component.onCompleted: titleField.input.forceActiveFocus()
                    }
                    FormTextField {
                        objectName: "cloudDiskField"
                        Layout.fillWidth: true
                        iconName: "link"
                        placeholderText: "云盘 地址+提取码 (购买后显示)"
                        text: vm.cloudDisk
                        onEdited: (text) => vm.cloudDisk = text
                    }
                    FormTextField {
                        objectName: "priceField"
                        Layout.fillWidth: true
                        iconName: "monetization_on"
                        placeholderText: "查看云盘地址所需金币"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: vm.price
                        onEdited: (text) => vm.price = text
                    }
                    FormRow {
                        objectName: "categoryRow"
                        implicitHeight: 50
                        Accessible.name: "选择分类"
                        contentItem: RowLayout {
                            spacing: Theme.spacingMedium
                            RowIcon { name: "category" }
                            Label {
                                Layout.fillWidth: true
                                text: vm.categoryName !== "" ? vm.categoryName : "选择分类"
                                font.pixelSize: Theme.fontSizeBodyLarge
                                color: vm.categoryName !== "" ? Theme.onSurface : Theme.onSurfaceVariant
                            }
                            RowIcon { name: "chevron_right" }
                        }
                        onClicked: categorySheet.open()
                    }
                    FormRow {
                        objectName: "screenshotRow"
                        implicitHeight: 72
                        Accessible.name: "云盘截图"
                        contentItem: RowLayout {
                            spacing: Theme.spacingMedium
                            RowIcon { name: "photo" }
                            Label {
                                Layout.fillWidth: true
                                text: "云盘截图"
                                font.pixelSize: Theme.fontSizeBodyLarge
                                color: Theme.onSurface
                            }
                            Rectangle {
                                implicitWidth: 56
                                implicitHeight: 56
                                radius: Theme.radiusMedium
                                color: Theme.surfaceContainerHigh
                                border.width: 1
                                border.color: Theme.outline
                                clip: true
                                Icon {
                                    anchors.centerIn: parent
                                    visible: vm.screenshotUrl.toString() === ""
                                    name: "add_a_photo"
                                    size: 24
                                    color: Theme.onSurfaceVariant
                                }
                                Image {
                                    objectName: "screenshotThumb"
                                    anchors.fill: parent
                                    visible: vm.screenshotUrl.toString() !== ""
                                    source: vm.screenshotUrl
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                }
                            }
                        }
                        onClicked: picker.open()
                    }
                    AutoGrowTextArea {
                        id: introduction
                        Layout.fillWidth: true
                        fieldName: "introductionField"
                        placeholderText: "请输入介绍(6-200)"
                        minLines: 3
                        maxLines: 3
                        text: vm.introduction
                    }
                    Connections {
                        target: introduction.field
                        function onTextChanged() { vm.introduction = introduction.text }
                    }
                }
            }

            SubmitButton {
                objectName: "submitUpload"
                Layout.fillWidth: true
                text: "提交"
                busy: vm.submitting
                enabled: !vm.submitting
                onClicked: vm.submit()
            }
        }
    }

    ResourceCategorySheet {
        id: categorySheet
        categories: vm.categories
        selectedId: vm.categoryId
        onChosen: (id, name) => vm.chooseCategory(id, name)
    }

    // Made when first opened: a picker that cannot be made says so and the
    // form keeps what was typed.
    DialogLoader {
        id: picker
        objectName: "screenshotPicker"
        source: PageRegistry.moduleFile("ui/widgets/common/ImagePickerDialog.qml")
        properties: ({ title: "选择云盘截图" })
        failureText: "图片选择窗口无法打开，表单内容已保留"
    }
    Connections {
        target: picker.dialog
        function onPicked(file) { vm.screenshotPicked(file) }
    }
}
