// platform.h — the one boundary between Tundralux and the operating system.
//
// Contract: subsystem code (launcher, display, browse, pictures, world) reaches the OS only
// through the calls below. Each backend folder implements all of them:
//   x11/       the Linux desktop (Xlib, frames put with MIT-SHM)
//   win32/     the Windows desktop (Win32 + WGL)
//   scripted/  tests: input set per pass, pauses and side effects recorded, frames kept
// Files, folders and the working directory are real in every backend (posix/ serves Linux).
// Every call polls afresh: nothing here caches input between calls, except that polls made
// within a millisecond of each other (one burst of a pass) may share one answer of the system,
// and that a tap is counted as held for the pass that first meets it (KeyDown).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace platform {

// ---- Start ----

// Connects to the desktop once, before anything else runs. False, with the reason in reason
// (NUL-terminated, cut to capacity), when the program cannot have a window at all (no X
// display): the caller reports it and ends instead of looping with no way to quit. Also
// arranges for an interrupt or termination signal to arrive as a close message.
bool StartPlatform(char* reason, std::size_t capacity);

// ---- Input (polled, global: whichever window has the focus) ----

// Virtual-key codes of the bindings; each backend maps them to its own key numbering.
enum VirtualKey : int {
  kKeyRightButton = 0x02,
  kKeyMiddleButton = 0x04,
  kKeyShift = 0x10,
  kKeyEscape = 0x1B,
  kKey0 = 0x30,  // digits 0x30..0x39, the main keyboard row
  kKeyM = 0x4D,
  kKeyN = 0x4E,
  kKeyP = 0x50,
  kKeyR = 0x52,
  kKeyT = 0x54,
  kKeyF5 = 0x74,
  kKeyF6 = 0x75,
  kKeyF7 = 0x76,
  kKeyF8 = 0x77,
  kKeyComma = 0xBC,
  kKeyFullStop = 0xBE,
  kKeyLeftBracket = 0xDB,
  kKeyRightBracket = 0xDD,
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// A rectangle in desktop pixels; right and bottom are one past the last pixel.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// True while the key or mouse button is held at the moment of the call, and for the rest of
// the pass once a tap of it was counted: a press and release that both came since the key was
// last seen held (between two polls, during a pause or a rest) counts as held once, for the
// whole pass whose poll first meets it, so that a tap shorter than the gap between two polls
// is never lost and never counted twice. Backends that learn of no such tap report the held
// state only.
bool KeyDown(int virtualKey);
// Called at the start of each pass of the main loop: the taps counted for the last pass are
// forgotten (keys then read held only while held, or for a new tap).
void BeginInputPass();
// Screen positions count from the primary screen's top left corner, as on Windows: where the
// desktop spans several monitors, the primary one is the screen (platform/primary_monitor.h),
// and a position left of or above it is negative.
// The pointer's position on the desktop.
ScreenPoint CursorPosition();
// The display window's drawn area on the desktop; all zero while no window exists.
ScreenRect DisplayWindowRect();
// Size of the primary screen in device pixels.
ScreenSize DesktopSize();
// Reads the monitors again, where the backend keeps what it read: called at start and at each
// size switch, before DesktopSize is asked, so that a monitor added, removed or made primary
// meanwhile takes effect there, and the window opens on the screen it was sized for. Nothing
// where the system answers afresh every time.
void ReadDesktopAgain();

// ---- Time ----

// Sleeps the whole program.
void Pause(int milliseconds);

// Paces a loop that has nothing new to show: sleeps until one refresh period of the display
// (its rate, 60 Hz when unknown) has passed since the previous call returned, and returns at
// once when that much time has passed already.
void WaitForNextRefresh();
// True where presenting a frame itself waits for the display (a GL buffer swap with a swap
// interval), so that a pass that presented is paced already; false where a present returns
// at once and the loop must wait for the refresh after it too.
bool PresentWaitsForRefresh();

// ---- Resting ----

// Sleeps until a pass may find something new: input anywhere on the desktop (a key or button
// pressed or released whatever window has the focus, the pointer moved), a message of the
// program's windows, a termination signal, WakeMainLoop, or the deadline (none:
// time_point::max()). Returns at once when input arrived since the pass began (BeginInputPass),
// or a message or a wake is waiting already. A backend that cannot learn of input without
// polling returns at once, and the loop polls as it always did.
void WaitForNews(std::chrono::steady_clock::time_point deadline);
// Any thread: the main thread's WaitForNews, the one running or the next, returns at once (a
// task ended whose result a pass takes).
void WakeMainLoop();

// ---- Memory ----

// Hands the heap's free memory back to the system: a decode of a large picture leaves much
// of it free, which the allocator would otherwise keep for the process.
void GiveBackFreeMemory();
// Makes the pages of the bytes bytes from start ready to be written, without changing what
// they hold: a large block about to be filled at once (the picture buffer, as a decoded
// picture is copied in) then takes no page faults on the thread that fills it. Any thread may
// call it while another reads or writes the block. Nothing where the system cannot.
void PreparePagesForWriting(std::uint8_t* start, std::size_t bytes);
// Asks for the block's pages to come as large pages where the system has them, as they are
// first written: a fault for each large page instead of each small one, on virtual machines
// above all, and still only for what is written. Nothing where the system cannot.
void PreferLargePages(std::uint8_t* start, std::size_t bytes);

// ---- Working directory, paths and folders ----

// Copies the working directory into out (NUL-terminated). False, with out empty, when the
// directory cannot be read or does not fit in capacity bytes.
bool GetWorkingDirectory(char* out, std::size_t capacity);
bool SetWorkingDirectory(const char* path);
// Makes the folder named on the command line (UTF-8 on Windows) the working directory, in a
// form that GetWorkingDirectory and SetWorkingDirectory then read and enter again. False, with
// the system's reason in reason (NUL-terminated, cut to capacity), when it cannot be entered.
bool EnterFolder(const char* path, char* reason, std::size_t capacity);

// The separator between folder names: '/' on Linux, '\\' on Windows.
char PathSeparator();
// Length of the root at the start of an absolute path: 1 for "/", 3 for "C:\".
std::size_t PathRootLength();

// One entry of a folder listing. plainFolder is true only for a folder that can be entered:
// a real directory (not a link), not hidden, not read-only.
struct FolderEntry {
  const char* name = nullptr;
  bool plainFolder = false;
};

enum class FolderListing {
  listed,      // entered and read; its entries were visited
  notEntered,  // absent, not a folder, not to be passed into or read: nothing visited
};

// Calls visit for each of the first `limit` entries of the folder at path in the order
// Windows lists them, until visit returns false or they end. On Windows that is the folder
// search's own order; on Linux the whole folder is read and put in NTFS's order
// (platform/name_order.h), "." and ".." first. A folder is entered where making it the working
// directory would succeed, but the working directory is never changed: any thread may list. An
// entry is looked up on its own only where the folder reading does not already tell that it is
// no folder, and only once it is among the entries visited; links are never followed and
// nothing but the folder is opened.
inline constexpr std::size_t kAllEntries = static_cast<std::size_t>(-1);
FolderListing ListFolderEntries(const char* path,
                                const std::function<bool(const FolderEntry&)>& visit,
                                std::size_t limit = kAllEntries);

// The file-system calls the files backend reports before it makes them, on whatever thread.
enum class MetadataCall {
  folderListing,  // a folder is opened to be listed
  entryLookup,    // one entry of a listing is looked up for its kind
  fileIdentity,   // a file's identity is looked up
};
// The test backend counts these and can hold them, as a hung disk or network share would; the
// desktop backends return at once. (On Windows a file's identity is announced once the file is
// opened to be looked at, so that a held lookup holds the file.)
void BeforeMetadataCall(MetadataCall call, const char* path);

// ---- Files ----

enum class FileReadResult {
  ok,
  missing,     // cannot be opened (absent, no permission)
  notRegular,  // a folder, FIFO, socket or device: never read
  tooLarge,    // larger than the caller's limit
  failed,      // a read error
};

// Reads a whole regular file, opened read-only and never created, into bytes (at most
// maxBytes). Never blocks on special files.
FileReadResult ReadRegularFile(const char* path, std::size_t maxBytes,
                               std::vector<std::uint8_t>& bytes);

// What identifies one version of a file: the same values mean the same bytes, as far as
// the file system tells. Looked up through links, as opening the file would.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;  // inode number, or the Windows file index
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // last modification, nanoseconds since the epoch
  std::int64_t changedNs = 0;   // last change of the file's data or attributes
  bool regular = false;         // a plain file on a disk, the only kind ever read
  bool operator==(const FileIdentity&) const = default;
};

// False when the path names nothing that can be looked at.
bool GetFileIdentity(const char* path, FileIdentity& identity);

// A failure of the system that a file's reads meet: nothing to do with the file's content.
enum class ReadFault {
  none,
  ioError,           // the storage fails the read (EIO)
  tooManyFiles,      // no descriptor is left, for the process or the system (EMFILE, ENFILE)
  noMemory,          // the system has no memory for the read (ENOMEM)
  cutShort,          // the reads end before the file does, as when it shrinks meanwhile
  vanished,          // the file is gone by the time it is opened
  sharingViolation,  // another program holds the file (Windows)
};

// Called by the files backend on any thread before it reads a file (on Windows once it holds
// the file open, so that a held read holds the file as a slow read does); the reads of that
// file then meet the fault it returns, as they would on failing storage. The test backend
// can hold a reader there, as a hung disk or network share would, or name a fault; the desktop
// backends return none at once.
ReadFault BeforeFileRead(const char* path);

// ---- The cache folder ----

// Files the program may always make again (the thumbnail cells), kept between runs in a
// folder of the user's own. Nothing here ever follows a link or writes outside that folder.

// The cache folder's path: $XDG_CACHE_HOME/tundralux (~/.cache/tundralux when unset or not
// absolute) on Linux; Tundralux in the user's local application data folder, as the system's
// known-folder API names it, on Windows. False when no home is known.
bool CacheFolderPath(std::string& path);
enum class CacheWriteResult {
  ok,
  failed,       // the folder takes no file (read-only, full, not to be made again): reason says why
  notReplaced,  // written, but something that is not a file holds the name: nothing kept
};

struct CacheFileInfo {
  std::string name;
  std::uint64_t size = 0;
  std::int64_t usedNs = 0;  // last modification, nanoseconds since the epoch
};

// The cache folder, held open once it is made: every later operation names its files within
// that one handle, never through a link, so that a folder swapped for a link after it was
// checked is never followed; files another user owns are ignored. Open is called once, before
// any other call; the others are safe on any thread.
class CacheFolder {
 public:
  CacheFolder();
  ~CacheFolder();
  CacheFolder(const CacheFolder&) = delete;
  CacheFolder& operator=(const CacheFolder&) = delete;

  // Makes the folder at path (and its missing parents) private to the user (0700), or takes
  // the existing one, taking group and other permissions away; and holds it. False, with the
  // system's reason, when it cannot be made or made private, or is not a real folder of the
  // user's (a link, a file, another user's).
  bool Open(const char* path, std::string& reason);
  // Reads a whole regular file of the user's of at most maxBytes, never through a link, and
  // marks it used now (its modification time, the cache's clock of use). False when it cannot
  // be read so.
  bool Read(const char* name, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) const;
  // Writes bytes to a new file, then renames it to name: a reader sees the old file or the
  // whole new one, never a part, whoever else writes the same name at once. A folder removed
  // since it was opened is made again, as Open makes it, and the write is made there.
  CacheWriteResult Write(const char* name, std::span<const std::uint8_t> bytes,
                         std::string& reason);
  // The regular files of the user's directly in the folder (links and folders left out).
  std::vector<CacheFileInfo> List() const;
  // Removes the file (a link itself, never its target); false when nothing was removed.
  bool Remove(const char* name) const;

  struct Held;  // the backend's handle of the folder

 private:
  std::shared_ptr<const Held> Current() const;
  bool Make(std::string& reason);

  std::string path_;
  mutable std::mutex mutex_;  // guards held_, which a remade folder replaces
  std::shared_ptr<const Held> held_;
};

// ---- Picture decoding ----

// Memory that decoded pixels are written into. It is grown when a picture needs more and is
// never zero-filled, so a header that promises a huge picture costs nothing until rows really
// arrive, and a caller that keeps it between decodes pays for no fresh memory.
class PixelStore {
 public:
  // At least size bytes, their contents undefined.
  std::uint8_t* Reserve(std::size_t size);
  std::uint8_t* data() const { return bytes_.get(); }
  std::size_t capacity() const { return capacity_; }
  void Release();

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
};

// Held by a thread for as long as it decodes pictures one after another: what the platform's
// picture loader sets up for a thread (COM, on Windows) then lives from the first decode to the
// thread's end, and is ended by the thread that set it up.
class DecodingThread {
 public:
  DecodingThread();
  ~DecodingThread();
  DecodingThread(const DecodingThread&) = delete;
  DecodingThread& operator=(const DecodingThread&) = delete;

 private:
  bool started_ = false;
};

// Decodes a BMP or JPEG file (told apart by its content, not its name) into width × height
// pixels of 4 bytes, red, green, blue and a fourth byte left to the caller, bottom row first,
// at the start of rgba. Only regular files are read. A picture of more than maxPixels pixels
// is refused from its header, before its pixels are decoded. False, with width and height 0
// and rgba's contents meaningless, when the file cannot be read, is neither format, is too
// large, or is corrupt or cut short.
bool DecodePictureFile(const char* path, std::uint64_t maxPixels, PixelStore& rgba,
                       std::uint32_t& width, std::uint32_t& height);

// Receives the rows a row-sampled decode delivers. Called on the decoding thread.
class PictureRowSink {
 public:
  virtual ~PictureRowSink() = default;
  // Once the picture's size is known: the rows wanted into rows, counted from the bottom row,
  // and the columns wanted of each into columns, each list ascending without repeats and below
  // height or width; columns left empty wants every column. (A cell names its few columns, so
  // that a decode never holds a whole row of a picture that claims to be a hundred million
  // pixels wide.)
  virtual void WantRows(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& rows,
                        std::vector<std::uint32_t>& columns) = 0;
  // One wanted row: the pixels of its wanted columns in their order (every column's, when none
  // were named), 4 bytes each, red, green, blue and a fourth byte. rgba is the row's place of
  // its own (RowInPlace) where it has one: the row is there already.
  virtual void TakeRow(std::uint32_t row, const std::uint8_t* rgba) = 0;
  // Where the decode may write a wanted row straight away when every column is wanted: memory
  // for the row's width × 4 bytes, asked once Reserve has taken the memory; null (the default)
  // for the rows handed over from the decode's own memory. A sink gives a place to every wanted
  // row or to none. (A whole picture decoded in place is read several rows a call and never
  // copied row by row.)
  virtual std::uint8_t* RowInPlace(std::uint32_t /*row*/) { return nullptr; }
  // Polled while decoding; true ends the decode at once, as a failure.
  virtual bool Cancelled() const = 0;
  // Called once, when the header is read, with every byte the decode will hold beyond the
  // sink's own memory (rows, a progressive JPEG's coefficients, scratch, the platform's bitmap):
  // may wait until that much may be taken. False ends the decode, as failed.
  virtual bool Reserve(std::uint64_t bytes) = 0;
};

// How a row-sampled decode ended.
enum class DecodeResult {
  ok,
  // The file's own content: not a BMP or JPEG, a kind this decoder does not show, corrupt or
  // cut short, too large. The same file gives the same answer every time.
  refused,
  // Nothing was learnt about the content: the system failed a read (an I/O error, no
  // descriptor or memory left, a read cut off or a file gone meanwhile, a file another program
  // holds), or the sink cancelled or refused the memory. Worth another try later.
  failed,
};

// Decodes only what the sink's rows need, where the format allows (JPEG rows between them are
// skipped), and hands each wanted row over. Accepts and refuses exactly the files that
// DecodePictureFile does, and a wanted row's pixels hold the same bytes as in its full decode.
// Keeps no picture-sized memory once it returns.
DecodeResult DecodePictureRows(const char* path, std::uint64_t maxPixels, PictureRowSink& sink);

// ---- Answers to the command line ----

// Prints text (whole lines, each ending with a newline) for whoever started the program: on
// standard output, or standard error when error is true. A Windows program started without
// a console and without redirected output shows it in a message box instead.
void ShowCommandLineText(const char* text, bool error);

// ---- Message boxes ----

enum class MessageIcon { exclamation, stop, information };
enum class MessageButtons { ok, yesNo };

// Shows a modal box; true for OK or Yes.
bool ShowMessageBox(const char* caption, const char* text, MessageIcon icon,
                    MessageButtons buttons);

// ---- The display window ----

// Opens the borderless display window of the given client size, placed at the desktop's
// origin, the primary screen's top left corner (on Windows with its current GL context and the
// GL set-up; on X11 a plain window of a TrueColor visual). Reports failures in message boxes
// (caption "ERROR") and returns false.
bool OpenDisplayWindow(const char* title, int width, int height, int colorDepth, bool fullScreen);
// Releases what OpenDisplayWindow acquired; safe when nothing, or only part, is held.
void CloseDisplayWindow();
// The program is ending: takes the window off the screen at once, before the exit steps and
// the end of the process (which may wait for a read on a slow share). Nothing is released; a
// presentation after it shows nothing.
void WithdrawDisplayWindow();
// Clears the window's colour and depth buffers (nothing without a window, or without GL).
void ClearWindowBuffers();
// Uploads the window's textures from the world's bitmaps again, for a window opened before the
// world was filled (nothing without a window, or without GL).
void ReloadWindowTextures();
// Rows [first, end) of a frame, row 0 at the bottom.
struct FrameRows {
  int first = 0;
  int end = 0;
};
// Shows one frame: width × height RGBA pixels, bottom row first, scaled by zoom. Only the
// changed rows differ from the frame presented before (all of them after a new window, a lost
// one or another size): a backend may hand over just those.
void PresentFrame(const std::uint8_t* rgba, int width, int height, int zoom, FrameRows changed);
// Returns once the window has taken every frame presented so far, where presenting only hands
// the frame over (an X server still copying it); at once where the present itself finished.
void FinishPresenting();
// Moves the display window's top-left corner, keeping its size.
void MoveDisplayWindow(int left, int top, int width, int height);
// Shows or hides the system cursor over the display window.
void ShowSystemCursor(bool show);

// What one window message asks of the launcher.
struct WindowMessage {
  bool closeRequested = false;  // close box, Alt+F4, or a termination signal
  int activeState = -1;         // -1 unchanged, 0 inactive (minimised), 1 active
  // What the window showed may be gone: it was exposed, mapped or uncovered, or it has the
  // focus again. The frame must be handed over anew even if it has not changed.
  bool showAgain = false;
};

// Takes one pending message of the program's windows, if any, and says what it asks for.
bool TakeWindowMessage(WindowMessage& message);

// ---- Other programs ----

// How a parameter text becomes the program's arguments where the platform passes a list
// (Windows hands the text over as it is either way).
enum class ParameterSplit {
  atSpaces,  // each word one argument: the player's " rightful path 0 "
  none,      // the whole text one argument: a folder path that may hold spaces
};

// Starts a program (by path, or by name on the search path) with the parameters, from the
// working directory, without waiting for it. True when it was started.
bool StartProgram(const char* file, const char* parameters, ParameterSplit split);
// The desktop's file explorer, started by name: "xdg-open" on Linux, "explorer" on Windows.
const char* FileExplorerProgram();
// Moves and resizes another program's top-level window found by its exact title; the
// rectangle is the window's outside, the frame a window manager draws around it included.
// False when no such window exists.
bool MoveWindowByTitle(const char* title, int left, int top, int width, int height);

}  // namespace platform
