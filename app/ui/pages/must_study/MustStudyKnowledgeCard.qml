import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The study half of a session card: the chip, the title, then the knowledge
// (numbered key points) or the recall space,
// cross-fading on "再想一想" / "查看要点".
MustStudySurface {
    id: card
    property MustStudySessionPageModel session
    property real windowWidth: width
    readonly property var colors: Theme.mustStudy
    padding: windowWidth < MustStudyLayout.compactWidth ? Theme.spacingLarge : Theme.spacingXLarge

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: chip.implicitWidth + 2 * Theme.spacingMedium
                implicitHeight: chip.implicitHeight + Theme.spacingSmall
                radius: height / 2
                color: card.colors.goldTint
                MustStudySectionLabel {
                    id: chip
                    objectName: "mustStudyCardChip"
                    anchors.centerIn: parent
                    iconName: "bookmark"
                    text: card.session.chipText
                    textColor: card.colors.goldInk
                }
            }
            Item { Layout.fillWidth: true }
            OutlinedButton {
                objectName: "must-study-recall-toggle"
                text: card.session.knowledgeVisible ? "再想一想" : "查看要点"
                iconName: card.session.knowledgeVisible ? "visibility_off" : "visibility"
                textColor: card.colors.accentInk
                onClicked: card.session.toggleKnowledge()
            }
        }
        Label {
            objectName: "mustStudyCardTitle"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: card.session.cardTitle
            font.pixelSize: card.session.titlePointSize(card.windowWidth)
            font.weight: Font.Black
            color: card.colors.text
        }
        Label {
            Layout.fillWidth: true
            visible: card.session.cardSubtitle !== ""
            wrapMode: Text.Wrap
            text: card.session.cardSubtitle
            font.pixelSize: Theme.fontSizeSmall
            color: card.colors.secondaryInk
        }

        Item {
            id: faces
            Layout.fillWidth: true
            implicitHeight: card.session.knowledgeVisible ? knowledge.implicitHeight : recall.implicitHeight

            ColumnLayout {
                id: knowledge
                objectName: "knowledge-visible"
                width: parent.width
                spacing: 12
                visible: opacity > 0
                opacity: card.session.knowledgeVisible ? 1 : 0
                Behavior on opacity {
                    enabled: !PageTransitions.reducedMotion
                    NumberAnimation {
                        duration: 240
                        easing.type: card.session.knowledgeVisible ? Easing.OutCubic : Easing.InCubic
                    }
                }

                Repeater {
                    model: card.session.keyPoints
                    RowLayout {
                        id: point
                        readonly property bool bulleted: modelData.bulleted
                        objectName: "mustStudyKeyPoint" + index
                        Layout.fillWidth: true
                        spacing: Theme.spacingMedium
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 26
                            implicitHeight: 26
                            radius: 13
                            color: "transparent"
                            border.width: 1.5
                            border.color: card.colors.redMark
                            Label {
                                anchors.centerIn: parent
                                text: modelData.number
                                font.pixelSize: Theme.fontSizeSmall
                                font.bold: true
                                color: card.colors.redInk
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 7
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: modelData.title
                                font.pixelSize: Theme.fontSizeSubtitle
                                font.bold: true
                                color: card.colors.accentInk
                            }
                            Repeater {
                                model: modelData.segments
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: Theme.spacingSmall
                                    Rectangle {
                                        objectName: "mustStudyBullet"
                                        Layout.alignment: Qt.AlignTop
                                        Layout.topMargin: 8
                                        visible: point.bulleted
                                        implicitWidth: 5
                                        implicitHeight: 5
                                        radius: 2.5
                                        color: card.colors.secondaryInk
                                    }
                                    Label {
                                        objectName: "mustStudySegment"
                                        Layout.fillWidth: true
                                        wrapMode: Text.Wrap
                                        textFormat: Text.StyledText
                                        text: card.session.styledSegment(modelData, card.colors.text,
                                                                    card.colors.accentInk)
                                        font.pixelSize: Theme.fontSizeBody
                                        lineHeight: 1.3
                                        color: card.colors.secondaryInk
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                id: recall
                objectName: "knowledge-hidden"
                width: parent.width
                implicitHeight: Math.max(172, recallColumn.implicitHeight + 2 * Theme.spacingXLarge)
                height: implicitHeight
                radius: Theme.radiusMedium
                color: card.colors.subtleFill
                border.width: 1
                border.color: card.colors.border
                visible: opacity > 0
                opacity: card.session.knowledgeVisible ? 0 : 1
                Behavior on opacity {
                    enabled: !PageTransitions.reducedMotion
                    NumberAnimation {
                        duration: 240
                        easing.type: card.session.knowledgeVisible ? Easing.InCubic : Easing.OutCubic
                    }
                }
                ColumnLayout {
                    id: recallColumn
                    anchors.centerIn: parent
                    spacing: Theme.spacingSmall
                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "psychology"
                        size: 32
                        color: card.colors.accentMark
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "先在脑中复述一遍"
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.bold: true
                        color: card.colors.text
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "想清楚后再查看要点"
                        font.pixelSize: Theme.fontSizeSmall
                        color: card.colors.secondaryInk
                    }
                }
            }
        }
    }
}
