/*
 * Asks the X server which window owns the CLIPBOARD selection, using the connection Qt already
 * holds and waiting for two replies in turn: the atom first, then its owner.
 */
#include "platform/qt/x11_selection.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace platform::x11 {
namespace {

xcb_connection_t* qtConnection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t clipboardAtom(xcb_connection_t* c) {
  static constexpr char kName[] = "CLIPBOARD";
  // The 0 lets the server create the atom if nobody has yet, so NONE here means that the request
  // failed. xcb allocates the reply and the caller frees it.
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

std::uint32_t clipboardOwner() {
  xcb_connection_t* c = qtConnection();
  if (!c) return 0;
  const xcb_atom_t clipboard = clipboardAtom(c);
  if (clipboard == XCB_ATOM_NONE) return 0;
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  const std::uint32_t owner = reply ? reply->owner : 0;
  std::free(reply);
  return owner;
}

}  // namespace platform::x11
