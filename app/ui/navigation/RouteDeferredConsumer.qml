import QtQuick
import Pellbrook

// The provider-reading form of RouteDeferredBuilder. Here page models read
// providers themselves (from the mounted app generation's container), so the
// body only needs the page's `route` to start its loads after the transition.
RouteDeferredBuilder {
    id: consumer
    objectName: "routeDeferredConsumer"
    property RouteLifecycle route

    Binding {
        target: consumer.body
        property: "route"
        value: consumer.route
        when: consumer.body !== null && consumer.body.hasOwnProperty("route")
    }
}
