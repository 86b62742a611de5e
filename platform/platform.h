// The seam between the portable core and the desktop: message boxes, the wait
// cursor, the trace and the file replacement that every writer uses. The core
// reaches the platform through these calls only; tests install hooks here.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

namespace tesk {

// Buttons and icons, with the values the Win32 message box uses.
enum : unsigned {
  kMsgOk = 0x00,
  kMsgYesNo = 0x04,
  kIconError = 0x10,
  kIconQuestion = 0x20,
  kIconWarning = 0x30,
  kIconInformation = 0x40,
};

// Answers, with the values the Win32 message box returns.
enum : int {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

// The captions of the system's message boxes: " tesk " (with a trailing
// blank) for failures of textures, conversions and views; " tesk" for
// questions and notices.
inline constexpr char kCaptionFailure[] = " tesk ";
inline constexpr char kCaptionNotice[] = " tesk";

// The answer that changes nothing, for whoever answers without a person:
// No to a question, OK to anything else.
inline int quietAnswer(unsigned style) { return (style & 0x0F) == kMsgYesNo ? kAnswerNo : kAnswerOk; }

struct Message {
  void* owner = nullptr;  // owner window, or none
  std::string text;
  std::string caption;
  unsigned style = 0;  // kMsg* | kIcon*
};

// Shows a message and returns the button pressed. The desktop build shows a
// real message box; the native build writes the text to standard error and
// answers No to questions (it never waits for a person). A hook, when
// installed, replaces both.
int showMessage(void* owner, const std::string& text, const std::string& caption, unsigned style);

using MessageHook = std::function<int(const Message&)>;
// Installs a hook (an empty one restores the platform's own box) and returns
// the hook it replaces.
MessageHook setMessageHook(MessageHook hook);

// The wait cursor shown during long operations. showWaitCursor returns the
// cursor it replaced, which restoreCursor puts back.
using CursorToken = void*;
CursorToken showWaitCursor();
void restoreCursor(CursorToken previous);

using CursorHook = std::function<void(bool waiting)>;
CursorHook setCursorHook(CursorHook hook);

// Diagnostic trace of the steps of an operation. It prints nothing; a hook
// may collect the formatted lines.
void trace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

using TraceHook = std::function<void(const std::string& line)>;
TraceHook setTraceHook(TraceHook hook);

// Moves the finished temporary file `from` over `to`, replacing what is
// there. Returns false (and leaves `to` as it was) on failure, with the
// system's reason in `why` when given.
bool replaceFile(const std::string& from, const std::string& to, std::string* why = nullptr);

// Creates the file `path` for writing only when no file of that name exists
// yet (O_CREAT|O_EXCL, CREATE_NEW), so no two writers ever share it. On
// POSIX `mode` is its permission bits (less the umask). Null on failure:
// `taken` says the name was in use, `why` gives the system's reason.
std::FILE* createNewFile(const std::string& path, unsigned mode, bool& taken, std::string& why);

// The platform's own halves, used when no hook is installed.
namespace platform_impl {
int showMessageBox(void* owner, const std::string& text, const std::string& caption, unsigned style);
CursorToken setWaitCursor();
void setCursor(CursorToken cursor);
bool moveReplacing(const std::string& from, const std::string& to, std::string& why);
std::FILE* createNewFile(const std::string& path, unsigned mode, bool& taken, std::string& why);
}  // namespace platform_impl

}  // namespace tesk
