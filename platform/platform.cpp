// Dispatch of the platform seam: hooks first, the platform's own half otherwise.
#include "platform/platform.h"

#include <cstdio>
#include <utility>

namespace tesk {
namespace {

// Each member is either empty or set; an empty member means the platform's own half runs for that
// seam.
struct PlatformHooks {
  MessageHook message;
  CursorHook cursor;
  TraceHook trace;
};

// A function-local static is built on first use, so the hooks exist whenever any seam call first
// reaches them.
PlatformHooks& hooks() {
  static PlatformHooks instance;
  return instance;
}

}  // namespace

int showMessage(void* owner, const std::string& text, const std::string& caption, unsigned style) {
  if (hooks().message) return hooks().message(Message{owner, text, caption, style});
  return platform_impl::showMessageBox(owner, text, caption, style);
}

MessageHook setMessageHook(MessageHook hook) { return std::exchange(hooks().message, std::move(hook)); }

// While a cursor hook is set, the token is null, and restoreCursor also goes to the hook (with
// false) instead of using it.
CursorToken showWaitCursor() {
  if (hooks().cursor) {
    hooks().cursor(true);
    return nullptr;
  }
  return platform_impl::setWaitCursor();
}

void restoreCursor(CursorToken previous) {
  if (hooks().cursor) {
    hooks().cursor(false);
    return;
  }
  platform_impl::setCursor(previous);
}

CursorHook setCursorHook(CursorHook hook) { return std::exchange(hooks().cursor, std::move(hook)); }

void trace(const char* format, ...) {
  // Without a hook, nothing is formatted at all.
  if (!hooks().trace) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // vsnprintf always ends the text within the buffer, so longer lines are cut at 1023 bytes.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  hooks().trace(line);
}

TraceHook setTraceHook(TraceHook hook) { return std::exchange(hooks().trace, std::move(hook)); }

bool replaceFile(const std::string& from, const std::string& to, std::string* why) {
  std::string reason;
  const bool ok = platform_impl::moveReplacing(from, to, reason);
  // On success `why` is left untouched.
  if (!ok && why) *why = reason;
  return ok;
}

std::FILE* createNewFile(const std::string& path, unsigned mode, bool& taken, std::string& why) {
  // The outputs are reset first, so the caller sees false and empty unless the platform half sets
  // them.
  taken = false;
  why.clear();
  return platform_impl::createNewFile(path, mode, taken, why);
}

}  // namespace tesk
