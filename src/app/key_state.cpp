/*
 * Reads the lock keys from the Win32 key state or from X11's named keyboard indicators; other
 * builds, and a session without an X11 display, report all three as off.
 */
#include "app/key_state.h"

#include <QGuiApplication>

#if defined(_WIN32)
#include <windows.h>
#elif defined(JIZDOPIS_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

KeyLocks QueryKeyLocks()
{
    KeyLocks locks;
#if defined(_WIN32)
    // The low bit of a toggle key's state is its lock.
    locks.caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    locks.num = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    locks.scroll = (GetKeyState(VK_SCROLL) & 1) != 0;
#elif defined(JIZDOPIS_HAVE_X11)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return locks;
    // Kept between calls, so a name already resolved is not interned again; 0 marks one not yet
    // looked up.
    static Atom atoms[3] = {0, 0, 0};
    static const char* names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
    bool* out[3] = {&locks.caps, &locks.num, &locks.scroll};
    for (int i = 0; i < 3; ++i) {
        if (!atoms[i])
            atoms[i] = XInternAtom(display, names[i], False);
        Bool state = False;
        // An indicator the server does not find leaves its lock off.
        if (XkbGetNamedIndicator(display, atoms[i], nullptr, &state, nullptr, nullptr))
            *out[i] = state;
    }
#endif
    return locks;
}
