/*
 * Turns pointer and key calls into XTEST events on one X connection, which the first call opens
 * and later calls share. Key calls first look their keysym up in a table read when the connection
 * opens, which gives the keycode and whether Shift must go with it. Events are flushed at once but
 * not waited for, so a caller that depends on their effect calls sync() afterwards. Without a
 * usable connection nothing is sent, and pointerGrabbed() answers false.
 */
#include "fastinput.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QByteArray>
#include <QHash>
#include <QtDebug>

#include <cstdlib>
#include <memory>

namespace fastinput {

namespace {

class Connection {
public:
    // Built on first use and kept until the process ends. The keyboard map is read only then, so a
    // later change of the map is not seen.
    static Connection &get() {
        static Connection connection;
        return connection;
    }

    bool ok() const { return ok_; }

    void fake(quint8 type, quint8 detail, QPoint at = {}) {
        if (!ok_)
            return;
        // A motion with detail 0 takes absolute coordinates on the given root. Buttons and keys
        // act wherever the pointer or focus is, so they name no window.
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? root_ : xcb_window_t(XCB_WINDOW_NONE),
                            qint16(at.x()), qint16(at.y()), XCB_NONE);
        xcb_flush(connection_);
    }

    void sync() {
        if (!ok_)
            return;
        // The server handles one connection's requests in order, so the reply to this harmless
        // question proves that the earlier events were processed. Its content is not used.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    bool pointerGrabbed() {
        if (!ok_)
            return false;
        const auto reply = std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)>(
            xcb_grab_pointer_reply(connection_,
                                   xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                    XCB_CURRENT_TIME),
                                   nullptr),
            &std::free);
        if (!reply)
            return false;
        // Success means that nobody else held the pointer. The trial grab is dropped at once, and
        // sync() makes sure that it has ended at the server before the caller goes on.
        if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
            sync();
            return false;
        }
        return reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

    // The key that gives the keysym, and whether Shift is needed for it.
    struct Key {
        // 0 means that no key gives the keysym; X keycodes start at 8, so 0 is never a real one.
        quint8 code = 0;
        bool shifted = false;
    };
    Key keyFor(quint32 keysym) const { return keys_.value(keysym); }
    quint8 shiftCode() const { return keys_.value(keysym::ShiftL).code; }

private:
    Connection() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        const auto version = std::unique_ptr<xcb_test_get_version_reply_t, decltype(&std::free)>(
            xcb_test_get_version_reply(connection_, xcb_test_get_version(connection_, 2, 2),
                                       nullptr),
            &std::free);
        // No reply means that the server has no XTEST; ok_ then stays false.
        if (!version)
            return;
        const quint8 first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto map = std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)>(
            xcb_get_keyboard_mapping_reply(
                connection_, xcb_get_keyboard_mapping(connection_, first, quint8(count)), nullptr),
            &std::free);
        if (!map)
            return;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perCode = map->keysyms_per_keycode;
        // The first key found for a keysym wins, on its first level if any key
        // has it there.
        for (int level = 0; level < std::min(perCode, 2); ++level)
            for (int i = 0; i < count; ++i) {
                // The map is one flat array with perCode entries for each key. With a first
                // keycode of 8 and 7 entries per key, i = 2 and level = 1 read entry 15, the
                // shifted keysym of keycode 10.
                const xcb_keysym_t sym = syms[i * perCode + level];
                if (sym != 0 && !keys_.contains(sym))
                    keys_.insert(sym, Key{quint8(first + i), level == 1});
            }
        ok_ = true;
    }
    ~Connection() {
        if (connection_)
            xcb_disconnect(connection_);
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QHash<quint32, Key> keys_;
    bool ok_ = false;
};

void sendKey(quint32 sym, bool down) {
    Connection &c = Connection::get();
    const Connection::Key key = c.keyFor(sym);
    if (key.code == 0) {
        qWarning("fastinput: no key gives the keysym 0x%x", sym);
        return;
    }
    // Shift goes down before the key and comes up after it, so that both key events arrive
    // shifted. Where "!" shares a key with "1", it becomes Shift down, 1 down, 1 up, Shift up.
    if (down && key.shifted)
        c.fake(XCB_KEY_PRESS, c.shiftCode());
    c.fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key.code);
    if (!down && key.shifted)
        c.fake(XCB_KEY_RELEASE, c.shiftCode());
}

} // namespace

bool available() {
    return Connection::get().ok();
}

void moveTo(QPoint screenPoint) {
    Connection::get().fake(XCB_MOTION_NOTIFY, 0, screenPoint);
}

void press(int button) {
    Connection::get().fake(XCB_BUTTON_PRESS, quint8(button));
}

void release(int button) {
    Connection::get().fake(XCB_BUTTON_RELEASE, quint8(button));
}

void tap(int button) {
    press(button);
    release(button);
}

void keyDown(quint32 keysym) {
    sendKey(keysym, true);
}

void keyUp(quint32 keysym) {
    sendKey(keysym, false);
}

void tapKey(quint32 keysym) {
    keyDown(keysym);
    keyUp(keysym);
}

void chord(std::initializer_list<quint32> keysyms) {
    for (const quint32 sym : keysyms)
        keyDown(sym);
    for (auto sym = std::rbegin(keysyms); sym != std::rend(keysyms); ++sym)
        keyUp(*sym);
}

void releaseAll() {
    for (int button = 1; button <= 5; ++button)
        release(button);
    for (const quint32 sym : {keysym::ShiftL, keysym::AltL, keysym::ControlL})
        keyUp(sym);
    // Waits, so that the releases have been processed when the caller goes on.
    sync();
}

void sync() {
    Connection::get().sync();
}

bool pointerGrabbed() {
    return Connection::get().pointerGrabbed();
}

} // namespace fastinput
