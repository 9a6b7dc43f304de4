// pauses.h — every pause the launcher makes, in milliseconds, named once.
//
// The whole program sleeps through a pause: nothing is drawn and no message is handled. The
// pauses are the only guard against a held key or button repeating at frame rate, so a new
// binding that acts once per press needs one. A pause that follows a binding whatever it did
// sits in the pass table's pause column (launcher/main_loop.cpp); one that depends on what the
// action did is made by the operation, by its name here.
#pragma once

namespace pause_ms {

inline constexpr int kScroll = 30;          // a list scroll step: , . and with Shift
inline constexpr int kPageTurn = 150;       // inside a thumbnail page move, before the click's own
inline constexpr int kViewToggle = 180;     // middle button or T: list and grid swap
inline constexpr int kFolderMove = 180;     // a folder entered or left, before the click's own
inline constexpr int kPlayerStart = 340;    // after the player starts, before its window moves
inline constexpr int kPictureOpen = 350;    // a thumbnail clicked, whether it decoded or not
inline constexpr int kExplorer = 450;       // F7
inline constexpr int kOverlayToggle = 450;  // 0 hides or shows the overlay
inline constexpr int kClick = 480;          // an overlay button, a row selected, the viewer left
inline constexpr int kRowOpen = 650;        // a second click on the selected folder row

}  // namespace pause_ms
