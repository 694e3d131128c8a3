#include "RepaintWatch.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

// Last: Xlib's macros (None, Bool, Status...) would clash with Qt's names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

// Where a repaint ends: the program does not say when it has painted, and a repaint may come
// in several parts, some of them put off by a timer (the point of measuring this way). So a
// key's repaint is every damage event on the window from the key's press until none has come
// for Quiet; its end is the moment the last of them was read, and nothing is subtracted from
// the time. Quiet is longer than any timer the editing control runs after a key (Scintilla's
// longest, the scroll width's, is 50 ms) and shorter than the caret's blink period (500 ms),
// which a key starts again: typed one after another, keys never see a blink. Only a key whose
// work takes longer than the blink period may end with the caret's blink, which then comes at
// once after its paint.

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto Quiet = std::chrono::milliseconds(150);
constexpr auto GiveUp = std::chrono::seconds(30);
constexpr auto FindWindowSeconds = std::chrono::seconds(10);

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A window that goes away while it is looked at is no reason to end the benchmark, which
// is what Xlib's default handler would do.
int ignoreError(Display *, XErrorEvent *) { return 0; }

// The values of a window's property of 32-bit items (windows, numbers), at most `most`.
std::vector<unsigned long> propertyValues(Display *display, Window window, const char *name,
                                          Atom type, long most)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, most, False,
                           type, &actualType, &format, &count, &after, &data) == Success
        && data && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

long windowPid(Display *display, Window window)
{
    const std::vector<unsigned long> pid = propertyValues(display, window, "_NET_WM_PID", XA_CARDINAL, 1);
    return pid.empty() ? 0 : long(pid.front());
}

// The largest viewable window the window manager lists for the process: its main window.
Window mainWindowOf(Display *display, long pid)
{
    Window found = 0;
    long largest = 0;
    const std::vector<unsigned long> clients =
        propertyValues(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW, 65536);
    for (const Window window : clients) {
        XWindowAttributes attributes{};
        if (windowPid(display, window) != pid || !XGetWindowAttributes(display, window, &attributes)
            || attributes.map_state != IsViewable)
            continue;
        const long area = long(attributes.width) * attributes.height;
        if (area > largest) {
            largest = area;
            found = window;
        }
    }
    return found;
}

bool isWithin(Display *display, Window window, Window ancestor)
{
    while (window != 0 && window != PointerRoot) {
        if (window == ancestor)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (window == root)
            return false;
        window = parent;
    }
    return false;
}

bool hasFocus(Display *display, Window window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return isWithin(display, focus, window);
}

// Asks the window manager to activate the window, as a task bar would.
void requestActivation(Display *display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace

struct RepaintWatch::Connection
{
    Display *display = nullptr;
    Window window = 0;
    Damage damage = 0;
    int damageNotify = 0;
    KeyCode key = 0;
    int (*previousHandler)(Display *, XErrorEvent *) = nullptr;

    ~Connection()
    {
        if (damage)
            XDamageDestroy(display, damage);
        if (display)
            XCloseDisplay(display);
        XSetErrorHandler(previousHandler);
    }

    // The next damage event on the window before `deadline`; false when none came by then.
    bool nextDamage(Clock::time_point deadline)
    {
        for (;;) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == damageNotify
                    && reinterpret_cast<XDamageNotifyEvent &>(event).damage == damage)
                    return true;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, int(left.count()));
        }
    }
};

RepaintWatch::RepaintWatch(const QString &displayName, qint64 pid)
    : m_x(std::make_unique<Connection>())
{
    m_x->previousHandler = XSetErrorHandler(ignoreError);
    m_x->display = XOpenDisplay(displayName.toLocal8Bit().constData());
    Display *display = m_x->display;
    if (!display)
        throw std::runtime_error("cannot open the display " + displayName.toStdString());
    int damageEvents = 0, error = 0, testEvents = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(display, &damageEvents, &error))
        throw std::runtime_error("the X server has no DAMAGE extension");
    if (!XTestQueryExtension(display, &testEvents, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");
    m_x->damageNotify = damageEvents + XDamageNotify;
    m_x->key = XKeysymToKeycode(display, XK_x);

    const Clock::time_point giveUp = Clock::now() + FindWindowSeconds;
    while (!(m_x->window = mainWindowOf(display, long(pid))) && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!m_x->window)
        throw std::runtime_error("the program's window is not on the screen");
    requestActivation(display, m_x->window);
    while (!hasFocus(display, m_x->window) && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!hasFocus(display, m_x->window))
        throw std::runtime_error("the program's window does not get the keyboard focus");
    m_x->damage = XDamageCreate(display, m_x->window, XDamageReportRawRectangles);
    XSync(display, False);
}

RepaintWatch::~RepaintWatch() = default;

void RepaintWatch::waitForQuiet()
{
    const Clock::time_point giveUp = Clock::now() + GiveUp;
    while (m_x->nextDamage(Clock::now() + Quiet)) {
        if (Clock::now() > giveUp)
            throw std::runtime_error("the program's window never stops being painted");
    }
}

RepaintWatch::Repaint RepaintWatch::typeKey()
{
    // Whatever the server has reported so far belongs to the time before the key.
    XSync(m_x->display, False);
    while (XPending(m_x->display) > 0) {
        XEvent event;
        XNextEvent(m_x->display, &event);
    }
    const Clock::time_point pressed = Clock::now();
    XTestFakeKeyEvent(m_x->display, m_x->key, True, 0);
    XTestFakeKeyEvent(m_x->display, m_x->key, False, 0);
    XFlush(m_x->display);

    Repaint repaint;
    Clock::time_point last = pressed;
    for (Clock::time_point deadline = pressed + GiveUp; m_x->nextDamage(deadline);
         deadline = last + Quiet) {
        last = Clock::now();
        if (repaint.events++ == 0)
            repaint.first = secondsBetween(pressed, last);
    }
    if (repaint.events == 0)
        throw std::runtime_error("a key brought no repaint within " + std::to_string(GiveUp.count())
                                 + " s");
    repaint.last = secondsBetween(pressed, last);
    return repaint;
}
