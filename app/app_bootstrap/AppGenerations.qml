import QtQuick
import Pellbrook

// One app root per generation: a restart changes the generation, which
// discards the whole tree below and builds it anew.
Item {
    id: root
    property AppBootstrap bootstrap

    Repeater {
        model: root.bootstrap ? [root.bootstrap.generation] : []
        delegate: AppRoot {
            width: root.width
            height: root.height
            bootstrap: root.bootstrap
        }
    }
}
