/*
 * Asks the X server directly, over the connection Qt already has, where windows lie and what they
 * show, and sends it pointer input and window manager requests. The queries send a request and
 * wait for its answer at once, and a TReply frees that answer. Pointer input passes through
 * SendFakeInput, which fills in the XTEST request by hand. A QGuiApplication must exist before any
 * call here, because XConnection reaches the connection through qApp.
 */
#include "TestXServer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace trvtest {

namespace {

// xcb hands out replies and errors as malloc'd memory that the caller must free, so unique_ptr's
// usual delete would be wrong for them.
struct TFree
{
    void operator()(void* P) const { std::free(P); }
};
template <typename T> using TReply = std::unique_ptr<T, TFree>;

xcb_window_t Root(xcb_connection_t* C)
{
    return xcb_setup_roots_iterator(xcb_get_setup(C)).data->root;
}

// XTEST's FakeInput request as the extension's protocol lays it out (no
// development package of the extension is needed for one request).
struct TFakeInputRequest
{
    uint8_t MajorOpcode;
    uint8_t MinorOpcode;
    uint16_t Length;
    uint8_t Type;
    uint8_t Detail;
    uint16_t Pad0;
    uint32_t Time;
    uint32_t Root;
    uint32_t Pad1[2];
    int16_t RootX;
    int16_t RootY;
    uint32_t Pad2[2];
};
// The struct goes to the server byte for byte, so padding between the fields would shift them. 36
// bytes are 9 of the four-byte units in which X counts a request's length.
static_assert(sizeof(TFakeInputRequest) == 36);

constexpr uint8_t FakeInput = 2;
constexpr uint8_t ButtonPressType = 4, ButtonReleaseType = 5, MotionType = 6;

// XTEST's major opcode on Qt's connection; 0 when the server lacks it.
uint8_t XTestOpcode()
{
    // Looked up on the first call and kept for the rest of the run, a 0 included, so the
    // connection must be up by then.
    static const uint8_t opcode = [] {
        xcb_connection_t* c = XConnection();
        if (!c)
            return uint8_t(0);
        TReply<xcb_query_extension_reply_t> e(
            xcb_query_extension_reply(c, xcb_query_extension(c, 5, "XTEST"), nullptr));
        return e && e->present ? e->major_opcode : uint8_t(0);
    }();
    return opcode;
}

void SendFakeInput(uint8_t Type, uint8_t Detail, QPoint At)
{
    xcb_connection_t* c = XConnection();
    ASSERT_NE(c, nullptr) << "not on an X server";
    const uint8_t opcode = XTestOpcode();
    ASSERT_NE(opcode, 0) << "the X server has no XTEST extension";
    TFakeInputRequest request{};
    request.MinorOpcode = FakeInput;
    request.Type = Type;
    request.Detail = Detail;
    request.Root = Type == MotionType ? Root(c) : XCB_NONE;
    request.RootX = int16_t(At.x());
    request.RootY = int16_t(At.y());
    // xcb_send_request writes the opcode and length, and needs two free
    // slots before the parts it is given.
    iovec parts[3] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    // With no extension named here, xcb puts opcode in the first byte and leaves MinorOpcode as
    // set above. The count of 1 covers parts[2] alone, and the last 1 says that no reply will
    // come.
    xcb_protocol_request_t protocol{1, nullptr, opcode, 1};
    const xcb_void_cookie_t cookie{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
    // Waits for the server's verdict, so the input has been processed there by the time this
    // returns, though the program may not have seen the event yet.
    TReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    ASSERT_TRUE(!error) << "XTEST refused the fake input (X error " << int(error->error_code) << ")";
}

} // namespace

xcb_connection_t* XConnection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t XAtom(const char* Name)
{
    xcb_connection_t* c = XConnection();
    TReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(Name)), Name), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QRect XServerGeometry(xcb_window_t W)
{
    xcb_connection_t* c = XConnection();
    TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, W), nullptr));
    if (!g)
        return QRect();
    const QSize size(g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    // The geometry reply gives a position relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to the root instead.
    TReply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, W, g->root, 0, 0), nullptr));
    if (!at)
        return QRect();
    return QRect(QPoint(at->dst_x, at->dst_y), size);
}

xcb_window_t XOuterWindow(const QWidget& Window)
{
    xcb_connection_t* c = XConnection();
    xcb_window_t w = xcb_window_t(Window.winId());
    // Climbs until the parent is the root. A window directly below the root is returned itself,
    // and a failed query ends the climb at the last window reached.
    for (;;) {
        TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
            return w;
        w = tree->parent;
    }
}

bool XViewable(xcb_window_t W)
{
    xcb_connection_t* c = XConnection();
    TReply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, W), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

QImage XServerPixels(xcb_window_t W, const QRect& Area)
{
    xcb_connection_t* c = XConnection();
    if (!c) {
        ADD_FAILURE() << "not on an X server";
        return QImage();
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_generic_error_t* failed = nullptr;
    TReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, W, int16_t(Area.x()), int16_t(Area.y()),
                      uint16_t(Area.width()), uint16_t(Area.height()), ~0u),
        &failed));
    TReply<xcb_generic_error_t> error(failed);
    if (!image) {
        ADD_FAILURE() << "the X server gave no image of window " << W << " (X error "
                      << (error ? int(error->error_code) : 0) << ")";
        return QImage();
    }
    // The one layout Xvfb's 24-bit screens use, as QImage's RGB32 holds it.
    int bitsPerPixel = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == image->depth)
            bitsPerPixel = f.data->bits_per_pixel;
    const int stride = Area.width() * 4;
    if (image->depth != 24 || bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        xcb_get_image_data_length(image.get()) < stride * Area.height()) {
        ADD_FAILURE() << "an X image of depth " << int(image->depth) << " at " << bitsPerPixel
                      << " bits a pixel: not a 24-bit screen";
        return QImage();
    }
    QImage pixels(Area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(image.get());
    // Row by row, because QImage sets its own line length. An area 10 pixels wide takes 40 bytes a
    // row, so row 2 starts at byte 80.
    for (int y = 0; y < Area.height(); ++y)
        std::memcpy(pixels.scanLine(y), data + size_t(y) * size_t(stride), size_t(stride));
    return pixels;
}

void AskWindowManager(const QWidget& Window, const char* Type, const std::array<uint32_t, 5>& Data)
{
    xcb_connection_t* c = XConnection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(Window.winId());
    message.type = XAtom(Type);
    std::copy(Data.begin(), Data.end(), message.data.data32);
    // Window managers listen on the root window with these two masks, so the message is sent
    // there, though it names Window as its subject.
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // No reply is awaited here, so without the flush the message could stay in xcb's buffer.
    xcb_flush(c);
}

void XMovePointer(QPoint At)
{
    SendFakeInput(MotionType, 0, At);
}

void XPressButton(int Button, bool Down)
{
    SendFakeInput(Down ? ButtonPressType : ButtonReleaseType, uint8_t(Button), QPoint());
}

} // namespace trvtest
