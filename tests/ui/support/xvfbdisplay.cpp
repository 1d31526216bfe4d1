/*
 * Runs a private Xvfb X server as a child process, learns the display number it picks, and works
 * on that display over one XCB connection that is opened on first use. The constructor starts the
 * server and waits for its display number; Error() and Name() then report the outcome. Every query
 * and input method goes through Connection() and returns empty or false when no connection can be
 * made. StartWindowManager runs openbox with Environment() and waits until it has named itself on
 * the root window. The destructor closes the connection first, then stops the window manager and
 * the server.
 */
#include "xvfbdisplay.h"

#include "support/waituntil.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace vexa::test {

namespace {

// Upper bound for the waits on the server's display number and on the window manager taking over:
// one minute.
constexpr auto Generous = std::chrono::seconds(60);

// Owns an XCB reply, which XCB allocates with malloc and the caller must free; a failed request
// yields a null reply, held as null.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Ends a child process: asks it to terminate, kills it if it has not finished within 30 seconds,
// then waits for it. Returns at once when it never started or has already ended.
void Stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    // Waits once more after a kill so the process has ended before its QProcess goes away.
    process.waitForFinished();
}

} // namespace

XvfbDisplay::XvfbDisplay(QSize screen)
{
    // -displayfd: the server takes the first free display number and writes it to standard
    // output once it accepts connections.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // On this early return, and on the one below, m_name stays empty, so Connection() never
    // connects and every query returns empty.
    if (!m_server.waitForStarted()) {
        m_error = QStringLiteral("Xvfb could not start (Debian's xvfb package): %1")
                      .arg(m_server.errorString());
        return;
    }
    // Returns once the display number line has arrived or the server has exited; if neither
    // happens within a minute, the readLine below gives an empty line.
    WaitUntil([this] { return m_server.canReadLine() || m_server.state() != QProcess::Running; },
              Generous);
    // e.g. the line "1\n" trims to "1", which gives the name ":1".
    const QByteArray number = m_server.readLine().trimmed();
    // Empty when the server exited or never answered; its standard error is kept in the message.
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb named no display: %1")
                      .arg(QString::fromLocal8Bit(m_server.readAllStandardError()));
        return;
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number);
}

XvfbDisplay::~XvfbDisplay()
{
    // The connection is closed while its server is still running.
    if (m_connection)
        xcb_disconnect(m_connection);
    Stop(m_windowManager);
    Stop(m_server); // removes its lock file and socket
}

// The current environment with DISPLAY set to this server and Qt forced onto its xcb platform;
// XAUTHORITY is removed from it.
QProcessEnvironment XvfbDisplay::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

// Opens the connection on first call and caches it. xcb_connect returns an error object rather
// than null, so a failed one is tested, released and replaced by null; a later call then tries
// again.
xcb_connection_t *XvfbDisplay::Connection()
{
    if (!m_connection && !m_name.isEmpty()) {
        m_connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }
    return m_connection;
}

QString XvfbDisplay::StartWindowManager()
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return QStringLiteral("no connection to %1").arg(m_name);
    // openbox runs on this display and its error output goes to the test's own; --sm-disable keeps
    // it from connecting to a session manager.
    m_windowManager.setProcessEnvironment(Environment());
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted())
        return QStringLiteral("openbox could not start (Debian's openbox package): %1")
            .arg(m_windowManager.errorString());
    // A window manager that took over names itself on the root window.
    static const char Check[] = "_NET_SUPPORTING_WM_CHECK";
    // only_if_exists is 0, so the atom is created if absent; the length leaves out the terminating
    // NUL.
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof Check - 1, Check),
                              nullptr),
        &std::free);
    // The root of the first screen, the only one the server was started with.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // True once the root window has a WINDOW-typed value for the check property; at most one
    // 32-bit item is read.
    const auto named = [&] {
        const Reply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        return property && xcb_get_property_value_length(property.get()) > 0;
    };
    const auto ended = [this] { return m_windowManager.state() == QProcess::NotRunning; };
    // A failed intern (null atom) skips the wait. Otherwise it polls until the property appears or
    // openbox exits, and succeeds only if openbox is still running.
    const bool managing
        = atom && WaitUntil([&] { return named() || ended(); }, Generous) && !ended();
    return managing ? QString() : QStringLiteral("openbox did not take over %1").arg(m_name);
}

QRect XvfbDisplay::ViewableRect(quint32 window, std::chrono::milliseconds deadline)
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return {};
    // Polls the window's map state until it is viewable or the deadline passes.
    const bool viewable = WaitUntil(
        [&] {
            const Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, window), nullptr),
                &std::free);
            return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        },
        deadline);
    if (!viewable)
        return {};
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    // Geometry gives a position relative to the parent, and a window manager may reparent the
    // window into a frame, so the origin is translated to root coordinates.
    const Reply<xcb_translate_coordinates_reply_t> onRoot(
        xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, window, geometry ? geometry->root : 0, 0, 0),
            nullptr),
        &std::free);
    if (!geometry || !onRoot)
        return {};
    // e.g. a 400x300 window whose origin lands at (100, 50) on the root gives QRect(100, 50, 400,
    // 300).
    return {onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height};
}

std::vector<quint32> XvfbDisplay::ViewableWindows()
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The tree reply lists the root's children in stacking order, bottom first, which the vector
    // keeps.
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return {};
    std::vector<quint32> windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // One round trip per child; a child whose attributes cannot be read is left out.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            windows.push_back(children[i]);
    }
    return windows;
}

bool XvfbDisplay::PressKey(quint32 window, quint8 keyCode)
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A press, then a release; both use the same event layout, since the release event type shares
    // the press event's structure.
    for (const quint8 type : {quint8(XCB_KEY_PRESS), quint8(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t key{};
        key.response_type = type;
        key.detail = keyCode;
        key.time = XCB_CURRENT_TIME;
        key.root = root;
        key.event = window;
        key.child = XCB_NONE;
        key.same_screen = 1;
        const auto mask
            = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
        // Propagate is 0, so only clients that selected the matching mask on this window get the
        // event; the server marks it as sent. The event is a 32-byte X event, the size
        // xcb_send_event reads.
        xcb_send_event(connection, 0, window, mask, reinterpret_cast<const char *>(&key));
    }
    // Requests stay buffered until the flush; a result of 0 or less means the connection failed.
    return xcb_flush(connection) > 0;
}

} // namespace vexa::test
