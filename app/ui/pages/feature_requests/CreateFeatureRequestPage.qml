import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The form for a new request: title, description and tags with their
// counters, the tips, and "提交需求" below them.
Item {
    id: page
    objectName: "createFeatureRequestPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    CreateFeatureRequestPageModel { id: vm }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "提交需求"
        showBack: true
        router: page.router
    }

    component FieldLabel: RowLayout {
        property string text
        property bool mandatory: false
        property string counter
        Layout.fillWidth: true
        spacing: 2
        Label { text: parent.text; font.pixelSize: Theme.fontSizeBodyLarge; font.weight: Font.Medium; color: Theme.onSurface }
        Label { visible: parent.mandatory; text: "*"; font.pixelSize: Theme.fontSizeBodyLarge; font.bold: true; color: Theme.failure }
        Item { Layout.fillWidth: true }
        Label { text: parent.counter; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: submitArea.top }
        maxWidth: Theme.formWidth
        topPadding: Theme.spacingLarge
        bottomPadding: Theme.spacingLarge

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                FieldLabel { text: "需求标题"; mandatory: true; counter: vm.titleCounter }
                FormTextField {
                    objectName: "titleField"
                    Layout.fillWidth: true
                    placeholderText: "简要描述你的需求"
                    maximumLength: vm.titleLimit
                    text: vm.title
                    onEdited: (text) => vm.title = text
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                FieldLabel { text: "需求描述"; mandatory: true; counter: vm.descriptionCounter }
                AutoGrowTextArea {
                    id: descriptionInput
                    Layout.fillWidth: true
                    fieldName: "descriptionField"
                    placeholderText: "详细描述你的需求，包括使用场景、期望效果等"
                    minLines: 3
                    maxLines: 8
                    text: vm.description
                }
                Connections {
                    target: descriptionInput.field
                    function onTextChanged() {
                        vm.description = descriptionInput.text
                        // Typing beyond the limit is taken back.
                        if (descriptionInput.text !== vm.description) descriptionInput.text = vm.description
                    }
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                FieldLabel { text: "标签（可选）"; counter: vm.tagsCounter }
                FormTextField {
                    objectName: "tagsField"
                    Layout.fillWidth: true
                    placeholderText: "用逗号分隔多个标签，如：功能,优化,建议"
                    maximumLength: vm.tagsLimit
                    text: vm.tags
                    onEdited: (text) => vm.tags = text
                }
                Label {
                    Layout.fillWidth: true
                    text: "添加标签可以帮助我们更好地分类和处理你的需求"
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.onSurfaceVariant
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                // The bulb is drawn from the icon font: not every system has a colour-emoji font.
                Row {
                    spacing: Theme.spacingTiny
                    Accessible.role: Accessible.Heading
                    Accessible.name: "💡 提交建议"
                    Icon { name: "lightbulb"; size: 18; color: Theme.warning }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "提交建议"
                        font.pixelSize: Theme.fontSizeBodyLarge
                        font.bold: true
                        color: Theme.onSurface
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: "• 标题简洁明了，一句话说清需求\n• 描述详细具体，包含使用场景\n• 一个需求只提一个功能点\n• 提交前可以先搜索是否有类似需求"
                    wrapMode: Text.Wrap
                    lineHeight: 1.4
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    Rectangle {
        id: submitArea
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: submit.implicitHeight + 2 * Theme.spacingMedium
        color: Theme.surfaceContainer
        SubmitButton {
            id: submit
            objectName: "submitRequest"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.formWidth)
            text: vm.submitting ? "提交中..." : "提交需求"
            enabled: !vm.submitting
            onClicked: vm.submit()
        }
    }
}
