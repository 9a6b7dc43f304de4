// The bindings' keys on the server's current keyboard layout.
//
// Each binding is looked up by its key symbols on the first shift level of the first group,
// then on the second level (digits on some layouts need Shift). A layout without the symbol
// on either level (brackets on a German layout sit behind AltGr) gets the key at the
// binding's place on the US layout, found by the XKB key name, so every binding stays within
// reach. The map is built at the first use and built again after the layout changes
// (setxkbmap, a new keyboard): the pump marks it stale, the next pass maps afresh.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace {

struct KeyBinding {
  int virtualKey;
  KeySym keysyms[2];
  const char* usKeyName;  // the XKB name of the key with this symbol on the US layout
};
constexpr KeyBinding kKeyBindings[] = {
    {platform::kKeyShift, {XK_Shift_L, XK_Shift_R}, "LFSH"},
    {platform::kKeyEscape, {XK_Escape, NoSymbol}, "ESC"},
    {platform::kKey0 + 0, {XK_0, NoSymbol}, "AE10"},
    {platform::kKey0 + 1, {XK_1, NoSymbol}, "AE01"},
    {platform::kKey0 + 2, {XK_2, NoSymbol}, "AE02"},
    {platform::kKey0 + 3, {XK_3, NoSymbol}, "AE03"},
    {platform::kKey0 + 4, {XK_4, NoSymbol}, "AE04"},
    {platform::kKey0 + 5, {XK_5, NoSymbol}, "AE05"},
    {platform::kKey0 + 6, {XK_6, NoSymbol}, "AE06"},
    {platform::kKey0 + 7, {XK_7, NoSymbol}, "AE07"},
    {platform::kKey0 + 8, {XK_8, NoSymbol}, "AE08"},
    {platform::kKey0 + 9, {XK_9, NoSymbol}, "AE09"},
    {platform::kKeyM, {XK_m, NoSymbol}, "AB07"},
    {platform::kKeyN, {XK_n, NoSymbol}, "AB06"},
    {platform::kKeyP, {XK_p, NoSymbol}, "AD10"},
    {platform::kKeyR, {XK_r, NoSymbol}, "AD04"},
    {platform::kKeyT, {XK_t, NoSymbol}, "AD05"},
    {platform::kKeyF5, {XK_F5, NoSymbol}, "FK05"},
    {platform::kKeyF6, {XK_F6, NoSymbol}, "FK06"},
    {platform::kKeyF7, {XK_F7, NoSymbol}, "FK07"},
    {platform::kKeyF8, {XK_F8, NoSymbol}, "FK08"},
    {platform::kKeyComma, {XK_comma, NoSymbol}, "AB08"},
    {platform::kKeyFullStop, {XK_period, NoSymbol}, "AB09"},
    {platform::kKeyLeftBracket, {XK_bracketleft, NoSymbol}, "AD11"},
    {platform::kKeyRightBracket, {XK_bracketright, NoSymbol}, "AD12"},
};

struct MappedKey {
  int virtualKey;
  std::vector<KeyCode> keycodes;
};

// Owned by the main loop's thread, like the connection.
std::vector<MappedKey> mappedKeys;
bool mapStale = true;
int xkbEventType = -1;  // the XKB extension's event code; -1 without XKB

bool HasSymbol(const KeyBinding& binding, KeySym keysym) {
  return keysym != NoSymbol && (keysym == binding.keysyms[0] || keysym == binding.keysyms[1]);
}

// The keys that give one of the binding's symbols on this shift level of the first group.
std::vector<KeyCode> KeysWithSymbol(XkbDescPtr xkb, const KeyBinding& binding, int level) {
  std::vector<KeyCode> codes;
  for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
    if (XkbKeyNumGroups(xkb, code) < 1 || XkbKeyGroupWidth(xkb, code, 0) <= level) continue;
    if (HasSymbol(binding, XkbKeySymEntry(xkb, code, level, 0))) {
      codes.push_back(static_cast<KeyCode>(code));
    }
  }
  return codes;
}

KeyCode KeyNamed(XkbDescPtr xkb, const char* name) {
  if (xkb->names == nullptr || xkb->names->keys == nullptr) return 0;
  for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
    if (std::strncmp(xkb->names->keys[code].name, name, XkbKeyNameLength) == 0) {
      return static_cast<KeyCode>(code);
    }
  }
  return 0;
}

// Without XKB: the core keymap's lookup, as good as the server offers.
std::vector<KeyCode> CoreKeysFor(Display* display, const KeyBinding& binding) {
  std::vector<KeyCode> codes;
  for (KeySym keysym : binding.keysyms) {
    if (keysym == NoSymbol) continue;
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code != 0) codes.push_back(code);
  }
  return codes;
}

void MapKeys(Display* display) {
  mappedKeys.clear();
  XkbDescPtr xkb = xkbEventType >= 0
                       ? XkbGetMap(display, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd)
                       : nullptr;
  if (xkb != nullptr && XkbGetNames(display, XkbKeyNamesMask, xkb) != Success) {
    XkbFreeKeyboard(xkb, 0, True);
    xkb = nullptr;
  }
  for (const KeyBinding& binding : kKeyBindings) {
    MappedKey key{binding.virtualKey, {}};
    if (xkb == nullptr) {
      key.keycodes = CoreKeysFor(display, binding);
    } else {
      for (int level = 0; level < 2 && key.keycodes.empty(); ++level) {
        key.keycodes = KeysWithSymbol(xkb, binding, level);
      }
      if (key.keycodes.empty()) {
        const KeyCode usKey = KeyNamed(xkb, binding.usKeyName);
        if (usKey != 0) key.keycodes.push_back(usKey);
      }
    }
    mappedKeys.push_back(std::move(key));
  }
  if (xkb != nullptr) XkbFreeKeyboard(xkb, 0, True);
  mapStale = false;
}

}  // namespace

namespace x11 {

void WatchKeyboardLayout() {
  Display* display = Connection();
  if (display == nullptr) return;
  int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)) return;
  xkbEventType = eventBase;
  const unsigned long events = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
  XkbSelectEvents(display, XkbUseCoreKbd, events, events);
}

bool TakeKeyboardLayoutEvent(XEvent& event) {
  if (event.type == MappingNotify) {
    if (event.xmapping.request == MappingPointer) {
      ForgetPointerMapping();
    } else {
      XRefreshKeyboardMapping(&event.xmapping);
      mapStale = true;
    }
    return true;
  }
  if (xkbEventType < 0 || event.type != xkbEventType) return false;
  const int kind = reinterpret_cast<const XkbAnyEvent&>(event).xkb_type;
  if (kind == XkbNewKeyboardNotify || kind == XkbMapNotify) mapStale = true;
  return true;
}

const std::vector<KeyCode>* KeycodesOf(int virtualKey) {
  Display* display = Connection();
  if (display == nullptr) return nullptr;
  if (mapStale) MapKeys(display);
  for (const MappedKey& key : mappedKeys) {
    if (key.virtualKey == virtualKey) return &key.keycodes;
  }
  return nullptr;
}

}  // namespace x11
