// The file list's grid: cell geometry, layout and scrolling, hit testing,
// click selection and the hover box's text and timing. No drawing here.
#pragma once

#include <optional>
#include <string>

#include "filelist/file_list_model.h"

namespace tesk {

// Cell geometry in pixels, relative to a cell's origin.
constexpr int kCellSize = 84;
constexpr int kThumbnailOffset = 10;  // thumbnail or folder picture, kThumbnailSide square
constexpr int kBadgeX = 47;           // material badge, kBadgeSize square
constexpr int kBadgeY = 5;
constexpr int kBadgeSize = 32;
constexpr int kHoverBoxWidth = 100;
constexpr int kHoverBoxHeight = 32;
// The scroll bar's range is 0 to kScrollRange - 1: thumb units are
// ten-thousandths of the content height.
constexpr int kScrollRange = 10000;
// Timer ticks (of 200 ms) the pointer rests before the hover box shows.
constexpr int kHoverTicks = 3;

struct CellRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const CellRect&) const = default;
};

// The parts of the cell whose origin is (x, y).
CellRect thumbnailRect(int x, int y);
CellRect labelRect(int x, int y);           // folder label box
CellRect labelTextRect(int x, int y);       // the label box shrunk 4 left and right, 1 top and bottom
CellRect badgeRect(int x, int y);           // material badge
CellRect selectionFrameRect(int x, int y);  // frame of a selected texture

// Layout state, kept with the main window.
struct FileListLayout {
  int clientWidth = 0;
  int listHeight = 0;  // client height minus the status bar
  int columns = 1;
  int contentHeight = kCellSize;  // all rows plus one spare
  int scrollOffset = 0;           // pixels, 0 at the top
  int selectedIndex = -1;         // last click, -1 when it hit no cell
};

// Whole cells across the client width, at least 1.
int fileListColumns(int clientWidth);
// Rows of `entries` cells in `columns` columns plus one spare row, in pixels.
int fileListContentHeight(int entries, int columns);

// New layout after a resize or a listing; scrolls back to the top. Returns the
// scroll bar's page (list height in thumb units).
int relayoutFileList(FileListLayout& layout, int clientWidth, int clientHeight, int statusBarHeight, int entries);

// Column and row of entry `index`: the three groups follow each other
// without a gap.
struct CellPlace {
  int column = 0;
  int row = 0;
  bool operator==(const CellPlace&) const = default;
};
CellPlace cellPlace(int index, int columns);
// Window coordinates of the cell's origin.
int cellX(int index, int columns);
int cellY(int index, int columns, int scrollOffset);

// The entry under a point, or -1; y is in content coordinates (client y plus
// scrollOffset). Points right of the last column, past the last entry or at
// negative coordinates hit nothing.
int hitTestCell(const FileListLayout& layout, int entries, int x, int y);

// Left button down at a client point: clears every texture's selection,
// records the hit in selectedIndex and selects it when it is a texture.
// The caller repaints the whole client area.
void clickFileList(FileList& list, FileListLayout& layout, int x, int y);

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Other };

// Scroll bar request; `position` is the thumb position of ThumbPosition and
// ThumbTrack. Returns the new thumb position, or nothing for a request that
// changes nothing (no repaint then).
std::optional<int> scrollFileList(FileListLayout& layout, ScrollRequest request, int position = 0);
// One wheel message, whatever its delta: towards the user (negative) is a
// line down, anything else a line up.
std::optional<int> wheelFileList(FileListLayout& layout, int delta);

// Hover box timing: the pointer's content point and the ticks it has rested.
struct HoverState {
  int ticks = -1;  // -1: not counting
  int x = -1;      // content coordinates
  int y = -1;
  bool visible = false;
};

// The pointer moved to a client point: a new content point restarts the
// count and hides the box. Nothing is repainted.
void hoverPointerMoved(HoverState& hover, int x, int y, int scrollOffset);
// A timer tick; true when the box has just become visible (repaint then).
bool hoverTick(HoverState& hover);

// The hover box's text for entry `index`, or nothing for folders, drives and
// indices outside the list: a material's file name without its ending; a
// texture's name, a line break and "<width>x<height> " with "Alpha" when it
// has alpha; for a texture of another version or format than tesk writes,
// "<width>x<height> <format>" and ", 8 frames", ", 6 faces", ", 4 slices" for
// each kind it holds more than one of (the box grows to hold the text).
std::optional<std::string> hoverText(const FileList& list, int index);
// The text for the hover point, when it lies on a material or texture.
std::optional<std::string> hoverText(const FileList& list, const FileListLayout& layout, const HoverState& hover);
// The hover box of entry `index` in window coordinates.
CellRect hoverBoxRect(int index, int columns, int scrollOffset);

}  // namespace tesk
