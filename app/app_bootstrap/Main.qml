import QtQuick
import QtQuick.Window

Window {
    width: 800
    height: 800
    visible: true
    title: "青岚题库"
}
