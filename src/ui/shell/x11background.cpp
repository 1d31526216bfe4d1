/*
 * Makes the X server paint a picture as a window's background by giving the window a server-side
 * pixmap. SetX11Background first checks for the xcb platform and a connection, then asks the
 * server for the window's geometry and attributes. FindVisual and BitsPerPixel read the connection
 * setup so TakesQImagePixels can decide whether QImage's 32-bit pixels can be sent unchanged. Only
 * then is the picture converted and scaled to the window's size, uploaded into a new pixmap in
 * bands of rows, and set as the window's back pixmap, after which the local pixmap and
 * graphics-context ids are released.
 */
#include "x11background.h"

#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace vexa::ui {

namespace {

// xcb replies are heap blocks that the caller must free with free(); this holder does that on
// every return path.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Searches every screen, then every allowed depth, then every visual; nullptr when no visual has
// the id, which TakesQImagePixels treats as unusable.
const xcb_visualtype_t *FindVisual(const xcb_setup_t *setup, xcb_visualid_t id)
{
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual))
                if (visual.data->visual_id == id)
                    return visual.data;
    return nullptr;
}

// Gives 0 when the server lists no pixmap format for the depth, which fails the 32-bit test below.
int BitsPerPixel(const xcb_setup_t *setup, uint8_t depth)
{
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        if (format.data->depth == depth)
            return format.data->bits_per_pixel;
    return 0;
}

// True where the server takes QImage's 32-bit pixels (0xAARRGGBB in the host's byte order) as
// they are.
bool TakesQImagePixels(const xcb_setup_t *setup, const xcb_visualtype_t *visual, uint8_t depth)
{
    // Maps the host's byte order onto xcb's image byte-order values, so it can be compared with
    // the server's.
    const auto hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian
                               ? XCB_IMAGE_ORDER_LSB_FIRST
                               : XCB_IMAGE_ORDER_MSB_FIRST;
    // Example: a depth-24 true-colour visual with masks 0xff0000/0xff00/0xff and a
    // 32-bits-per-pixel format, on a server with the host's byte order, takes an RGB32 pixel
    // 0xff112233 as red 0x11, green 0x22, blue 0x33.
    return visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000
           && visual->green_mask == 0xff00 && visual->blue_mask == 0xff
           && (depth == 24 || depth == 32) && BitsPerPixel(setup, depth) == 32
           && setup->image_byte_order == hostOrder;
}

} // namespace

bool SetX11Background(QWidget &window, const QImage &picture)
{
    // Other platforms have no X window, so nothing is set there.
    if (picture.isNull() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // winId() creates the native window when the widget has none yet.
    const auto id = xcb_window_t(window.winId());
    // With a null error pointer a failed request yields a null reply, and the check below turns
    // that into false.
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id),
                                        nullptr),
        &std::free);
    if (!geometry || !attributes)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // The pixmap must have the window's own depth to be usable as its background.
    const uint8_t depth = geometry->depth;
    if (!TakesQImagePixels(setup, FindVisual(setup, attributes->visual), depth))
        return false;

    // The native window may be larger than the picture (a scaled screen): the picture fills it.
    const QSize size(geometry->width, geometry->height);
    // Depth 32 keeps alpha as premultiplied ARGB; depth 24 takes RGB32.
    QImage pixels = picture.convertToFormat(depth == 32 ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
    // Example: an 800x600 picture on a 1600x1200 window is stretched to 1600x1200, ignoring aspect
    // ratio.
    if (pixels.size() != size)
        pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, depth, pixmap, id, size.width(), size.height());
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // A request carries at most the server's maximum length: the picture goes in bands of rows.
    const qsizetype maxBytes = qsizetype(xcb_get_maximum_request_length(connection)) * 4
                               - qsizetype(sizeof(xcb_put_image_request_t));
    // Example: a maximum length of 65535 units gives 262140 bytes less the 24-byte request header;
    // 1920 pixels make 7680 bytes a line, so a band holds 34 rows.
    const int bytesPerLine = int(pixels.bytesPerLine());
    // At least one row per band, so the loop always advances.
    const int bandRows = std::max(1, int(maxBytes / bytesPerLine));
    for (int y = 0; y < size.height(); y += bandRows) {
        // The last band takes what is left: 1080 rows at 34 per band end with a band of 26.
        const int rows = std::min(bandRows, size.height() - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, size.width(), rows, 0,
                      int16_t(y), 0, depth, uint32_t(rows * bytesPerLine), pixels.constScanLine(y));
    }
    // The value list for XCB_CW_BACK_PIXMAP is the single pixmap id.
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window holds the pixmap for as long as it uses it.
    xcb_free_gc(connection, gc);
    xcb_free_pixmap(connection, pixmap);
    // Requests are buffered; the flush sends them now instead of at the next event-loop flush.
    xcb_flush(connection);
    return true;
}

} // namespace vexa::ui
