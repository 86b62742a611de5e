// The file list's grid rules: where each cell lies, which cell a point hits,
// how a click selects, how scrolling moves and when the hover box shows.
#include "shell/file_list_layout.h"

#include <algorithm>
#include <cstdint>

namespace tesk {
namespace {

// Thumb units of an offset; 64 bits because offset x 10000 can pass 2^31 for
// long lists.
int thumbOf(int offset, int contentHeight) {
  // thumb = offset × kScrollRange / contentHeight; the max keeps a zero content height from
  // dividing by zero.
  return static_cast<int>(int64_t{offset} * kScrollRange / std::max(contentHeight, 1));
}

std::string withoutEnding(const std::string& name) {
  // The last four characters, the extension with its dot, are dropped; a name of four characters
  // or fewer gives an empty string.
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

}  // namespace

CellRect thumbnailRect(int x, int y) {
  return {x + kThumbnailOffset, y + kThumbnailOffset, x + kThumbnailOffset + kThumbnailSide,
          y + kThumbnailOffset + kThumbnailSide};
}
CellRect labelRect(int x, int y) { return {x + 10, y + 72, x + 80, y + 88}; }
CellRect labelTextRect(int x, int y) { return {x + 14, y + 73, x + 76, y + 87}; }
CellRect badgeRect(int x, int y) { return {x + kBadgeX, y + kBadgeY, x + kBadgeX + kBadgeSize, y + kBadgeY + kBadgeSize}; }
CellRect selectionFrameRect(int x, int y) { return {x + 7, y + 7, x + 78, y + 78}; }

// There is at least one column, even when the window is narrower than a cell.
int fileListColumns(int clientWidth) { return std::max(1, clientWidth / kCellSize); }

// Rows are rounded up and one spare row is added: 10 entries in 4 columns give 3 + 1 = 4 cell
// heights.
int fileListContentHeight(int entries, int columns) { return ((entries + columns - 1) / columns + 1) * kCellSize; }

int relayoutFileList(FileListLayout& layout, int clientWidth, int clientHeight, int statusBarHeight, int entries) {
  layout.clientWidth = clientWidth;
  layout.listHeight = std::max(0, clientHeight - statusBarHeight);
  layout.columns = fileListColumns(clientWidth);
  layout.contentHeight = fileListContentHeight(entries, layout.columns);
  // A relayout always returns to the top.
  layout.scrollOffset = 0;
  // The returned value is the visible height as a share of kScrollRange, i.e. the page size in
  // thumb units.
  return thumbOf(layout.listHeight, layout.contentHeight);
}

// Cells run row by row, left to right.
CellPlace cellPlace(int index, int columns) { return {index % columns, index / columns}; }
int cellX(int index, int columns) { return kCellSize * cellPlace(index, columns).column; }
// Subtracting the offset gives window coordinates; rows scrolled above the view get a negative y.
int cellY(int index, int columns, int scrollOffset) {
  return kCellSize * cellPlace(index, columns).row - scrollOffset;
}

int hitTestCell(const FileListLayout& layout, int entries, int x, int y) {
  const int columns = fileListColumns(layout.clientWidth);
  // Division truncates towards zero, so a point just above or left of the
  // grid would otherwise land in the first cells.
  if (x < 0 || y < 0) return -1;
  // A point right of the last full column hits nothing instead of wrapping into the next row.
  if (x >= columns * kCellSize) return -1;
  const int64_t index = int64_t{columns} * (y / kCellSize) + x / kCellSize;
  return index >= entries ? -1 : static_cast<int>(index);
}

void clickFileList(FileList& list, FileListLayout& layout, int x, int y) {
  // Every selection is cleared first, so a click that hits no image leaves nothing selected.
  for (ImageEntry& entry : list.images) entry.selected = 0;
  // Adding the offset turns the window y into content y; the running index counts folders, then
  // materials, then images.
  layout.selectedIndex = hitTestCell(layout, list.entryCount(), x, y + layout.scrollOffset);
  const int image = layout.selectedIndex - list.folderCount() - list.materialCount();
  if (layout.selectedIndex >= 0 && image >= 0 && image < list.imageCount())
    list.images[static_cast<size_t>(image)].selected = 1;
}

std::optional<int> scrollFileList(FileListLayout& layout, ScrollRequest request, int position) {
  // This is the largest offset that keeps the last page in view; it is 0 when the content fits.
  const int most = std::max(0, layout.contentHeight - layout.listHeight);
  int& offset = layout.scrollOffset;
  switch (request) {
    case ScrollRequest::LineUp: offset = std::max(0, offset - kCellSize); break;
    case ScrollRequest::LineDown: offset = std::min(most, offset + kCellSize); break;
    case ScrollRequest::PageUp: offset = std::max(0, offset - layout.listHeight); break;
    case ScrollRequest::PageDown: offset = std::min(most, offset + layout.listHeight); break;
    // The thumb position maps back through contentHeight without clamping to `most`. The position
    // is returned unchanged, so the thumb stays where it was dragged.
    case ScrollRequest::ThumbPosition:
    case ScrollRequest::ThumbTrack:
      offset = static_cast<int>(int64_t{position} * layout.contentHeight / kScrollRange);
      return position;
    // Other changes nothing, and nullopt tells the caller there is no thumb to move.
    case ScrollRequest::Other: return std::nullopt;
  }
  return thumbOf(offset, layout.contentHeight);
}

std::optional<int> wheelFileList(FileListLayout& layout, int delta) {
  // Only the sign of the delta counts: any negative delta scrolls one cell down, and zero or
  // positive scrolls one cell up.
  return scrollFileList(layout, delta < 0 ? ScrollRequest::LineDown : ScrollRequest::LineUp);
}

void hoverPointerMoved(HoverState& hover, int x, int y, int scrollOffset) {
  const int contentY = y + scrollOffset;
  // The point is kept in content coordinates, so scrolling under a still pointer also counts as a
  // move.
  if (x == hover.x && contentY == hover.y) return;
  // Any move restarts the count and hides the box.
  hover.ticks = 0;
  hover.x = x;
  hover.y = contentY;
  hover.visible = false;
}

bool hoverTick(HoverState& hover) {
  // Counting stops at the third tick so later ticks don't repaint again.
  if (hover.ticks < 0 || hover.ticks >= kHoverTicks) return false;
  // Only the tick that reaches kHoverTicks returns true, so the caller repaints once.
  if (++hover.ticks != kHoverTicks) return false;
  hover.visible = true;
  return true;
}

std::optional<std::string> hoverText(const FileList& list, int index) {
  const int material = index - list.folderCount();
  // Folders, and indices before them, have no hover text.
  if (index < 0 || material < 0) return std::nullopt;
  if (material < list.materialCount()) return withoutEnding(list.materials[static_cast<size_t>(material)].fileName);
  const int image = material - list.materialCount();
  if (image >= list.imageCount()) return std::nullopt;
  const ImageEntry& entry = list.images[static_cast<size_t>(image)];
  const std::string size = std::to_string(entry.width) + "x" + std::to_string(entry.height);
  // An image without a format name shows its size and "Alpha" or nothing, e.g. "wall\n256x128
  // Alpha".
  if (entry.formatName.empty()) return withoutEnding(entry.fileName) + "\n" + size + " " + (entry.alpha ? "Alpha" : "");
  std::string text = withoutEnding(entry.fileName) + "\n" + size + " " + entry.formatName;
  // Only counts above one are added, e.g. "wall\n256x256 DXT5, 6 faces".
  const auto count = [&text](uint32_t n, const char* kind) {
    if (n > 1) text += ", " + std::to_string(n) + " " + kind;
  };
  count(entry.frames, "frames");
  count(entry.faces, "faces");
  count(entry.slices, "slices");
  return text;
}

std::optional<std::string> hoverText(const FileList& list, const FileListLayout& layout, const HoverState& hover) {
  // hover.y is already in content coordinates, as hitTestCell needs.
  return hoverText(list, hitTestCell(layout, list.entryCount(), hover.x, hover.y));
}

CellRect hoverBoxRect(int index, int columns, int scrollOffset) {
  // The box starts 14 right of and 68 below the cell's corner, just above the label at 72.
  const int x = cellX(index, columns) + 14;
  const int y = cellY(index, columns, scrollOffset) + 68;
  return {x, y, x + kHoverBoxWidth, y + kHoverBoxHeight};
}

}  // namespace tesk
