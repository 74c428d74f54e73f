// Thumbnails and the slot operations of the save and load menus.
//
// Beside every slot file lies a thumbnail (".bmp"): a BMP with a 132-byte record between its
// headers (and palette) and its pixels, which names the slot it belongs to, the caption the menus
// show and a mosaic mark, sealed by a CRC-32. A thumbnail copied by hand to another slot's name is
// not shown there. Thumbnail problems never fail a save: a damaged one is deleted or not shown.
//
// Copy and swap back up every target file first, then write an undo marker (file 112, ".undo");
// only then do targets change. A failure rolls back from the marker, and a program stopped in
// the middle is rolled back at the next start (RecoverSlotOperation), so every slot holds its old
// or its new bytes exactly. Every file copy is written whole under a temporary name and renamed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kThumbnailRecordSize = 132;

// The file form of a thumbnail: the BMP with the record put in; empty when the BMP is not one
// (not more than 54 bytes, a pixel offset inside its headers and palette, or no pixels). The record
// goes right after the palette, where readers look for it.
std::vector<uint8_t> BuildThumbnailFile(int slot, const std::wstring& caption, const uint8_t* bmp, size_t size,
                                        bool mosaic);
// Writes a thumbnail file through the safe writer; false (and the file deleted) when it fails.
bool WriteThumbnailFile(const std::wstring& path, int slot, const std::wstring& caption, const uint8_t* bmp,
                        size_t size, bool mosaic);

struct ThumbnailContents {
    std::vector<uint8_t> bmp; // the plain BMP, record taken out
    std::wstring caption;     // plain: ruby bases, no tags or line breaks
    bool mosaic = false;
};
// Reads a thumbnail file's bytes for a slot; false when the record is missing, damaged or another
// slot's, or no pixels follow it. Version-2 captions are read in the code page (0 = UTF-8).
bool ParseThumbnailFile(const std::vector<uint8_t>& file, int slot, unsigned code_page, ThumbnailContents& out);
// The slot's thumbnail file: 0 read, 1 missing or not valid.
int LoadThumbnailFile(int slot, unsigned code_page, ThumbnailContents& out);
// Deletes the slot's thumbnail; true when it is gone.
bool DeleteThumbnail(int slot);
// Gives a thumbnail file the record of another slot; a missing file is true, a damaged one is
// deleted (true: a slot may lose its thumbnail, never its save); false for a short file or a
// failed write.
bool RetagThumbnail(const std::wstring& path, int new_slot, int old_slot);

// A caption as the menus show it: ruby groups {base/reading} become their base, [tags] and line
// breaks go.
std::wstring PlainCaption(const std::wstring& caption);
std::wstring ResolveRubyText(const std::wstring& text);
std::wstring StripBracketTags(const std::wstring& text);

// Deletes a file, retrying while another program holds it: 0, or the system error.
unsigned long DeleteFileRetry(const std::wstring& path);
// Copies a file whole (temporary name, then rename); a missing source deletes the target.
bool CopyFileRetry(const std::wstring& target, const std::wstring& source);

// Copies a normal or autosave slot onto a normal slot.
bool CopySaveSlot(int target, int source);
// Swaps two normal slots (at least one holding a save).
bool SwapSaveSlots(int b, int a);
// Deletes a normal slot or the interrupt slot, with its thumbnail.
bool DeleteSaveSlot(int slot);
// At start-up: rolls back a copy or swap that was stopped (or whose own rollback failed) after its
// undo marker, then removes the marker and the staging files; a rollback that fails again keeps
// both for the next start.
void RecoverSlotOperation();
// Whether the undo marker of a copy or swap whose rollback failed still stands (after one more try
// of that rollback) and names the slot: the next start puts the slot back from its backup, so
// nothing may be written to it or delete it until then.
bool SlotHeldByUndoMarker(int slot);

// The step seam of the tests: the operation stops (returns false, as a process killed there
// would leave the files) before its step n (1-based); 0 disarms it. The count of steps the last
// operation ran.
void SetSlotOperationStopForTests(int step);
// The step n fails as a failed file operation would (the operation rolls back); 0 disarms it.
void SetSlotOperationFailureForTests(int step);
// Every file the rollback puts back fails while set, as on a failing disk.
void SetSlotRollbackFailureForTests(bool fail);
int SlotOperationStepsForTests();
