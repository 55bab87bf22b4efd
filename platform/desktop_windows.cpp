/*
 * Asks the X server for its top-level windows and gives the title and program path of each. One
 * connection object opens in its constructor, serves the queries one after another and closes in
 * its destructor, so nothing is kept between calls. The window list comes first, then the
 * properties of each window in it. A window may vanish between those steps; its queries then bring
 * null replies, which end as empty strings instead of a failure.
 */
#include "platform/desktop_windows.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace ws {

namespace {

// Enough for any real desktop; a list longer than this is cut.
constexpr std::uint32_t kMaxWindows = 4096;
// xcb_get_property counts lengths in 32-bit words, so at most 256 * 4 = 1024 bytes of a title are
// read and a longer one is cut there.
constexpr std::uint32_t kMaxTitleWords = 256;

// xcb replies are malloc'd blocks that the caller has to free, hence std::free and not delete.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> owned(Reply* pReply) {
  return ReplyPtr<Reply>(pReply, &std::free);
}

// Owns the connection; copying is deleted because two copies would disconnect it twice. The
// queries need open() to have said true.
class X11Desktop {
 public:
  X11Desktop() {
    int nScreen = 0;
    pConnection = xcb_connect(nullptr, &nScreen);
    // xcb_connect reports failure through an object in an error state, not through null, and that
    // object must still go to xcb_disconnect. nRoot stays XCB_WINDOW_NONE, which is what open()
    // tests.
    if (xcb_connection_has_error(pConnection)) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(pConnection));
    // DISPLAY may name a screen: for ":0.1" nScreen is 1, and one step leads to that screen. The
    // test of rem ends the walk when the server has fewer.
    for (int n = 0; n < nScreen && screens.rem; ++n)
      xcb_screen_next(&screens);
    if (screens.rem) nRoot = screens.data->root;
  }
  ~X11Desktop() { xcb_disconnect(pConnection); }
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  bool open() const { return nRoot != XCB_WINDOW_NONE; }

  std::vector<xcb_window_t> topLevelWindows() const {
    std::vector<xcb_window_t> aWindows = windowList(nRoot, atom("_NET_CLIENT_LIST"));
    // A missing property and an empty list look alike here; both lead on to the root window's
    // children.
    if (!aWindows.empty()) return aWindows;
    auto tree =
        owned(xcb_query_tree_reply(pConnection, xcb_query_tree(pConnection, nRoot), nullptr));
    if (!tree) return {};
    const xcb_window_t* pChildren = xcb_query_tree_children(tree.get());
    const auto nChildren = std::min(
        static_cast<std::uint32_t>(xcb_query_tree_children_length(tree.get())), kMaxWindows);
    return {pChildren, pChildren + nChildren};
  }

  DesktopWindow describe(xcb_window_t nWindow) const {
    DesktopWindow window;
    window.cTitle = property(nWindow, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    // Clients that set no UTF-8 name may still have the older WM_NAME, whose STRING type means
    // Latin-1.
    if (window.cTitle.empty())
      window.cTitle = latin1ToUtf8(property(nWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    window.cModule = programOfProcess(processId(nWindow));
    return window;
  }

 private:
  // The 1 asks for existing atoms only: a name that no client has registered gives XCB_ATOM_NONE,
  // which getProperty() turns into a null reply without asking the server.
  xcb_atom_t atom(std::string_view cName) const {
    auto reply = owned(xcb_intern_atom_reply(
        pConnection,
        xcb_intern_atom(pConnection, 1, static_cast<std::uint16_t>(cName.size()), cName.data()),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  ReplyPtr<xcb_get_property_reply_t> getProperty(xcb_window_t nWindow, xcb_atom_t nName,
                                                 xcb_atom_t nType, std::uint32_t nWords) const {
    if (nName == XCB_ATOM_NONE) return owned<xcb_get_property_reply_t>(nullptr);
    return owned(xcb_get_property_reply(
        pConnection, xcb_get_property(pConnection, 0, nWindow, nName, nType, 0, nWords), nullptr));
  }

  std::vector<xcb_window_t> windowList(xcb_window_t nWindow, xcb_atom_t nName) const {
    auto reply = getProperty(nWindow, nName, XCB_ATOM_WINDOW, kMaxWindows);
    if (!reply || reply->format != 32) return {};
    const auto* pWindows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and a window id takes four, so 12 bytes give 3 windows. The ids are
    // copied before the reply is freed.
    return {pWindows, pWindows + xcb_get_property_value_length(reply.get()) / 4};
  }

  std::string property(xcb_window_t nWindow, xcb_atom_t nName, xcb_atom_t nType) const {
    auto reply = getProperty(nWindow, nName, nType, kMaxTitleWords);
    if (!reply || reply->format != 8) return {};
    const auto* pText = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {pText, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
  }

  long processId(xcb_window_t nWindow) const {
    auto reply = getProperty(nWindow, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
    // A window without the property answers with format 0. The 0 returned then means an unknown
    // process, for which programOfProcess() gives an empty path.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  }

  static std::string programOfProcess(long nPid) {
    if (nPid <= 0) return {};
    const std::string cLink = "/proc/" + std::to_string(nPid) + "/exe";
    char aPath[PATH_MAX];
    const ssize_t nLength = readlink(cLink.c_str(), aPath, sizeof aPath);
    // readlink cuts silently and writes no terminating zero, so a result that fills the buffer may
    // be incomplete and counts as unknown. It fails for a process that has ended or may not be
    // inspected.
    if (nLength <= 0 || static_cast<std::size_t>(nLength) >= sizeof aPath) return {};
    return std::string(aPath, static_cast<std::size_t>(nLength));
  }

  static std::string latin1ToUtf8(std::string_view cText) {
    std::string cOut;
    for (unsigned char c : cText) {
      if (c < 0x80) {
        cOut += static_cast<char>(c);
      } else {
        // Latin-1 codes equal Unicode code points, and those from 0x80 up take two bytes: 0xE9
        // gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        cOut += static_cast<char>(0xC0 | (c >> 6));
        cOut += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return cOut;
  }

  xcb_connection_t* pConnection = nullptr;
  xcb_window_t nRoot = XCB_WINDOW_NONE;
};

}  // namespace

std::vector<DesktopWindow> desktopWindows() {
  const char* cDisplay = std::getenv("DISPLAY");
  if (!cDisplay || !*cDisplay) return {};
  X11Desktop desktop;
  if (!desktop.open()) return {};
  std::vector<DesktopWindow> aWindows;
  for (xcb_window_t nWindow : desktop.topLevelWindows())
    aWindows.push_back(desktop.describe(nWindow));
  return aWindows;
}

}  // namespace ws
