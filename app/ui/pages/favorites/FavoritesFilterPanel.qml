import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The favourites' filter panel: a header that opens and closes it (marked
// "已筛选" while a filter is set) and, open, the chapter, past-paper and
// knowledge-point selectors of the current subject.
AppCard {
    id: panel
    property FavoritesPageModel model

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        AbstractButton {
            id: header
            objectName: "filterHeader"
            Layout.fillWidth: true
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "筛选条件"
            implicitHeight: 36
            Keys.onReturnPressed: KeyActivation.press(header)
            Keys.onEnterPressed: KeyActivation.press(header)
            onClicked: panel.model.toggleFilterPanel()
            background: Rectangle {
                radius: Theme.radiusSmall
                color: Theme.withAlpha(Theme.onSurface, header.down ? 0.10 : (header.hovered ? 0.04 : 0))
                FocusRing { target: header }
            }
            contentItem: RowLayout {
                spacing: Theme.spacingSmall
                Icon { name: "filter_list"; size: 22; color: Theme.accent }
                Label { text: "筛选条件"; font.pixelSize: Theme.fontSizeBodyLarge; font.weight: Font.Medium; color: Theme.onSurface }
                Rectangle {
                    objectName: "filteredTag"
                    visible: panel.model.filtered
                    implicitWidth: tagText.implicitWidth + 12
                    implicitHeight: 22
                    radius: 11
                    color: Theme.secondaryContainer
                    Label {
                        id: tagText
                        anchors.centerIn: parent
                        text: "已筛选"
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.onSecondaryContainer
                    }
                }
                Item { Layout.fillWidth: true }
                Icon {
                    name: panel.model.filterExpanded ? "expand_less" : "expand_more"
                    size: 24
                    color: Theme.onSurfaceVariant
                }
            }
        }

        // Three delegates that stay while the panel is open: a new list of
        // selectors (each key typed) updates them instead of rebuilding them,
        // so the search field keeps the focus.
        Repeater {
            model: panel.model.filterExpanded ? 3 : 0
            delegate: ColumnLayout {
                id: selector
                required property int index
                readonly property var modelData: panel.model.selectors[index]
                objectName: "selector-" + index
                Layout.fillWidth: true
                spacing: Theme.spacingTiny

                Spinner {
                    running: selector.modelData.status === "loading"
                    size: 24
                }
                Label {
                    visible: selector.modelData.status === "error"
                    Layout.fillWidth: true
                    text: selector.modelData.errorText
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.failure
                    wrapMode: Text.Wrap
                }
                FormTextField {
                    visible: selector.modelData.status === "ready"
                    Layout.fillWidth: true
                    label: selector.modelData.label
                    iconName: "search"
                    placeholderText: selector.modelData.hint
                    text: selector.modelData.searchText
                    onEdited: (text) => panel.model.setSearchText(selector.index, text)
                    IconButton {
                        objectName: "clearSelection"
                        visible: selector.modelData.selectedId !== ""
                        implicitWidth: 36
                        implicitHeight: 36
                        iconName: "close"
                        iconSize: 20
                        label: "清除"
                        onClicked: panel.model.clearSelection(selector.index)
                    }
                }
                // Matches of the search text, bordered under the field.
                Rectangle {
                    visible: selector.modelData.status === "ready" && selector.modelData.searchText.trim() !== ""
                    Layout.fillWidth: true
                    implicitHeight: matchColumn.implicitHeight + 2
                    radius: Theme.radiusSmall
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outlineVariant
                    ColumnLayout {
                        id: matchColumn
                        x: 1; y: 1
                        width: parent.width - 2
                        spacing: 0
                        Label {
                            visible: selector.modelData.matches.length === 0
                            Layout.fillWidth: true
                            Layout.margins: Theme.spacingSmall
                            text: "没有匹配的条目"
                            font.pixelSize: Theme.fontSizeSmall
                            color: Theme.onSurfaceVariant
                        }
                        Repeater {
                            model: selector.modelData.matches
                            delegate: ItemDelegate {
                                required property var modelData
                                Layout.fillWidth: true
                                text: modelData.name
                                font.pixelSize: Theme.fontSizeBody
                                highlighted: modelData.id === selector.modelData.selectedId
                                onClicked: panel.model.choose(selector.index, modelData.id)
                            }
                        }
                    }
                }
                // The chosen item, while the field is empty.
                RowLayout {
                    visible: selector.modelData.status === "ready" && selector.modelData.searchText.trim() === ""
                             && selector.modelData.selectedId !== ""
                    Layout.fillWidth: true
                    spacing: Theme.spacingTiny
                    Icon { name: "check_circle"; size: 18; color: Theme.accent }
                    Label {
                        Layout.fillWidth: true
                        text: "已选：" + selector.modelData.selectedName
                        font.pixelSize: Theme.fontSizeSmall
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
