// What the driver does on Wayland beyond what Qt does: the surface of a top-level window
// is taken off the screen (a null buffer committed) before Qt destroys it.
//
// A compositor that animates closing windows keeps a destroyed surface on the screen
// while the animation runs, and weston's desktop shell gives the keyboard to the next
// window only once that is over: keys typed in between (about a second, longer on a
// busy machine) reach no window. A surface that is unmapped first closes without the
// animation, and the keyboard goes to the window below at once.
//
// The protocol's client library is the one Qt's Wayland platform has loaded: its
// functions are looked up there when needed, so that the viewer does not load it (and
// the libraries behind it) at every start on X11.
#include "platform/qt/qtwayland.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client-protocol.h>

#include <dlfcn.h>

namespace qtdriver {

namespace {

// The client library's functions that the requests below need, from the copy already
// loaded; null where there is none.
struct Client {
    wl_proxy* (*marshalFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t,
                              ...) = nullptr;
    uint32_t (*version)(wl_proxy*) = nullptr;
    int (*flush)(wl_display*) = nullptr;
};

const Client& TheClient()
{
    static const Client client = [] {
        Client c;
        void* library = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return c;
        c.marshalFlags =
            reinterpret_cast<decltype(c.marshalFlags)>(::dlsym(library, "wl_proxy_marshal_flags"));
        c.version = reinterpret_cast<decltype(c.version)>(::dlsym(library, "wl_proxy_get_version"));
        c.flush = reinterpret_cast<decltype(c.flush)>(::dlsym(library, "wl_display_flush"));
        if (c.marshalFlags == nullptr || c.version == nullptr || c.flush == nullptr)
            c = Client{};
        return c;
    }();
    return client;
}

bool OnWayland(QPlatformNativeInterface*& native)
{
    native = QGuiApplication::platformNativeInterface();
    return native != nullptr && QGuiApplication::platformName() == QLatin1String("wayland") &&
           TheClient().flush != nullptr;
}

}  // namespace

void UnmapForHide(QWidget* widget)
{
    QPlatformNativeInterface* native = nullptr;
    QWindow* window = widget->windowHandle();
    if (!OnWayland(native) || window == nullptr || !window->isVisible())
        return;
    if (auto* surface =
            static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window))) {
        // wl_surface_attach(surface, nullptr, 0, 0) and wl_surface_commit(surface).
        const Client& client = TheClient();
        auto* proxy = reinterpret_cast<wl_proxy*>(surface);
        client.marshalFlags(proxy, WL_SURFACE_ATTACH, nullptr, client.version(proxy), 0,
                            static_cast<wl_buffer*>(nullptr), 0, 0);
        client.marshalFlags(proxy, WL_SURFACE_COMMIT, nullptr, client.version(proxy), 0);
    }
}

void FlushAfterHide()
{
    // The surface's end goes out now, not when Qt next flushes: until the compositor
    // has it, keys still go to the window that is gone.
    QPlatformNativeInterface* native = nullptr;
    if (!OnWayland(native))
        return;
    if (auto* display =
            static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")))
        TheClient().flush(display);
}

}  // namespace qtdriver
