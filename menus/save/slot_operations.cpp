// Copying, swapping and deleting slots, with backups, an undo marker and the start-up rollback.
#include "menus/save/save_local.h"
#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"

#include "foundation/files/safe_save.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int g_stop_at = 0;
int g_fail_at = 0;
int g_steps = 0;
bool g_fail_rollback = false;

// Counts a step; false when a test seam stops the operation before it or fails it.
bool step()
{
    ++g_steps;
    return SafeSaveStep() && (g_stop_at == 0 || g_steps < g_stop_at) && g_steps != g_fail_at;
}

// Counts a step at which a stopped program would leave the files as they are (never a failure).
bool stopped_here()
{
    ++g_steps;
    return !SafeSaveStep() || (g_stop_at != 0 && g_steps >= g_stop_at);
}

// The operation was stopped by a seam (as a killed program): nothing more happens.
bool stopped() { return SafeSaveStopped() || (g_stop_at && g_steps >= g_stop_at); }

std::wstring staging(const wchar_t* extension) { return SaveSlotFilePath(kStagingFileNumber, extension); }

bool retryable(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

// What a copy or swap restores from: each target file with the backup that holds its old bytes.
struct Restore {
    std::wstring target;
    std::wstring backup;
};

// The undo marker: "copy T" or "swap B A", written whole once every backup is.
std::vector<Restore> restores_of(const std::string& marker)
{
    int kind = 0, first = -1, second = -1;
    char word[8] = {};
    if (sscanf(marker.c_str(), "%7s %d %d", word, &first, &second) < 2)
        return {};
    kind = std::string(word) == "copy" ? 1 : std::string(word) == "swap" ? 2 : 0;
    auto slot_ok = [](int s) { return s >= 0 && s < kNormalSlotCount; };
    if (kind == 1 && slot_ok(first))
        return {{SaveSlotFilePath(first, L".dat"), staging(L".body.bak")},
                {SaveSlotFilePath(first, L".bmp"), staging(L".snap.bak")}};
    if (kind == 2 && slot_ok(first) && slot_ok(second))
        return {{SaveSlotFilePath(first, L".dat"), staging(L".b.body.bak")},
                {SaveSlotFilePath(second, L".dat"), staging(L".a.body.bak")},
                {SaveSlotFilePath(first, L".bmp"), staging(L".b.snap.bak")},
                {SaveSlotFilePath(second, L".bmp"), staging(L".a.snap.bak")}};
    return {};
}

bool write_marker(const std::string& text)
{
    const std::wstring path = staging(L".undo");
    return SaveFileBuffer(path.c_str(), text.data(), uint32_t(text.size()), true);
}

// Puts every target back from its backup (a missing backup: the target had no file). Only valid
// while the undo marker stands: its backups are removed after it, never before.
bool roll_back(const std::vector<Restore>& restores)
{
    bool ok = true;
    for (const Restore& r : restores)
        ok = !g_fail_rollback && CopyFileRetry(r.target, r.backup) && ok;
    return ok;
}

void remove_staging()
{
    for (const wchar_t* extension : {L".snap.wrk", L".body.bak", L".snap.bak", L".a.snap.wrk", L".b.snap.wrk",
                                     L".a.body.bak", L".a.snap.bak", L".b.body.bak", L".b.snap.bak"})
        DeleteFileRetry(staging(extension));
}

// Ends an operation whose undo marker was written. Done or fully rolled back: the marker goes, and
// the backups only once it is gone. Otherwise both stay, and the next start rolls the targets back
// from those backups (a backup removed under a standing marker would delete its target then).
void finish(bool rolled_back_or_done)
{
    if (rolled_back_or_done && DeleteFileRetry(staging(L".undo")) == 0)
        remove_staging();
}

bool marker_stands() { return GetFileAttributesW(staging(L".undo").c_str()) != INVALID_FILE_ATTRIBUTES; }

// A copy or swap whose own rollback failed left its undo marker and backups: until they are
// settled they are the only bytes of the slots it protected, and the next start puts those slots
// back from them. Tries that rollback again now; true when no marker stands any more. A new copy
// or swap would overwrite those backups, so it waits for this.
bool settle_pending_operation()
{
    if (!marker_stands())
        return true;
    RecoverSlotOperation();
    if (marker_stands())
        return false;
    RescanSaveSlots(true);
    return true;
}

} // namespace

bool SlotHeldByUndoMarker(int slot)
{
    if (settle_pending_operation())
        return false;
    std::vector<uint8_t> marker;
    if (!save_local::read_file(staging(L".undo"), marker))
        return true;
    const std::wstring path = SaveSlotFilePath(slot, L".dat");
    for (const Restore& r : restores_of(std::string(marker.begin(), marker.end())))
        if (r.target == path)
            return true;
    return false;
}

unsigned long DeleteFileRetry(const std::wstring& path)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    // A program stopped by the tests' seam changes nothing more.
    if (SafeSaveStopped())
        return ERROR_CANCELLED;
    save_local::note_file_change();
    for (int attempt = 1;; ++attempt) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileW(path.c_str()))
            return 0;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return 0;
        if (!retryable(error) || attempt >= 10)
            return error;
        Sleep(50);
    }
}

bool CopyFileRetry(const std::wstring& target, const std::wstring& source)
{
    if (target.empty() || source.empty())
        return false;
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return DeleteFileRetry(target) == 0;
    }
    for (int attempt = 1;; ++attempt) {
        if (save_local::copy_file_whole(target, source))
            return true;
        const DWORD error = GetLastError();
        if (!retryable(error) || attempt >= 10)
            return false;
        Sleep(50);
    }
}

bool CopySaveSlot(int target, int source)
{
    g_steps = 0;
    if (!settle_pending_operation())
        return false;
    RescanSaveSlots(false);
    if (source < 0 || source >= kAutoSlotEnd || !GetSaveSlotInfo(source).valid || target < 0 ||
        target >= kNormalSlotCount)
        return false;
    if (target == source)
        return true;
    const SaveSlotInfo kept = GetSaveSlotInfo(target);
    const std::vector<Restore> restores = restores_of("copy " + std::to_string(target));
    bool ok = step() && CopyFileRetry(staging(L".body.bak"), SaveSlotFilePath(target, L".dat")) && step() &&
              CopyFileRetry(staging(L".snap.bak"), SaveSlotFilePath(target, L".bmp")) && step() &&
              write_marker("copy " + std::to_string(target));
    if (!ok && stopped())
        return false;
    if (ok) {
        ok = step() && CopyFileRetry(staging(L".snap.wrk"), SaveSlotFilePath(source, L".bmp")) && step() &&
             RetagThumbnail(staging(L".snap.wrk"), target, source) && step() &&
             CopyFileRetry(SaveSlotFilePath(target, L".dat"), SaveSlotFilePath(source, L".dat")) && step() &&
             CopyFileRetry(SaveSlotFilePath(target, L".bmp"), staging(L".snap.wrk"));
        if (!ok && stopped())
            return false;
        bool settled = ok;
        if (ok) {
            SaveSlotEntry(target) = GetSaveSlotInfo(source);
        } else {
            settled = roll_back(restores);
            SaveSlotEntry(target) = kept;
        }
        if (stopped_here())
            return false;
        finish(settled);
        return ok;
    }
    // No marker was written: the backups protect nothing yet.
    remove_staging();
    return false;
}

bool SwapSaveSlots(int b, int a)
{
    g_steps = 0;
    if (!settle_pending_operation())
        return false;
    RescanSaveSlots(false);
    if (a < 0 || a >= kNormalSlotCount || b < 0 || b >= kNormalSlotCount ||
        (!GetSaveSlotInfo(a).valid && !GetSaveSlotInfo(b).valid))
        return false;
    if (a == b)
        return true;
    const SaveSlotInfo kept_a = GetSaveSlotInfo(a), kept_b = GetSaveSlotInfo(b);
    const std::string marker = "swap " + std::to_string(b) + " " + std::to_string(a);
    const std::vector<Restore> restores = restores_of(marker);
    bool ok = step() && CopyFileRetry(staging(L".b.body.bak"), SaveSlotFilePath(b, L".dat")) && step() &&
              CopyFileRetry(staging(L".a.body.bak"), SaveSlotFilePath(a, L".dat")) && step() &&
              CopyFileRetry(staging(L".b.snap.bak"), SaveSlotFilePath(b, L".bmp")) && step() &&
              CopyFileRetry(staging(L".a.snap.bak"), SaveSlotFilePath(a, L".bmp")) && step() && write_marker(marker);
    if (!ok && stopped())
        return false;
    if (!ok) {
        remove_staging();
        return false;
    }
    ok = step() && CopyFileRetry(staging(L".a.snap.wrk"), staging(L".a.snap.bak")) && step() &&
         CopyFileRetry(staging(L".b.snap.wrk"), staging(L".b.snap.bak")) && step() &&
         RetagThumbnail(staging(L".a.snap.wrk"), b, a) && step() && RetagThumbnail(staging(L".b.snap.wrk"), a, b) &&
         step() && CopyFileRetry(SaveSlotFilePath(b, L".dat"), staging(L".a.body.bak")) && step() &&
         CopyFileRetry(SaveSlotFilePath(a, L".dat"), staging(L".b.body.bak")) && step() &&
         CopyFileRetry(SaveSlotFilePath(b, L".bmp"), staging(L".a.snap.wrk")) && step() &&
         CopyFileRetry(SaveSlotFilePath(a, L".bmp"), staging(L".b.snap.wrk"));
    if (!ok && stopped())
        return false;
    bool settled = ok;
    if (ok) {
        SaveSlotEntry(b) = kept_a;
        SaveSlotEntry(a) = kept_b;
    } else {
        settled = roll_back(restores);
        SaveSlotEntry(a) = kept_a;
        SaveSlotEntry(b) = kept_b;
    }
    if (stopped_here())
        return false;
    finish(settled);
    return ok;
}

bool DeleteSaveSlot(int slot)
{
    if (slot < 0 || (slot >= kNormalSlotCount && slot != kInterruptSlot))
        return false;
    // The next start would bring a slot back that an unsettled copy or swap still protects.
    if (SlotHeldByUndoMarker(slot))
        return false;
    if (DeleteFileRetry(SaveSlotFilePath(slot, L".dat")) != 0)
        return false;
    DeleteThumbnail(slot);
    SaveSlotEntry(slot).valid = false;
    SaveSlotEntry(slot).damaged = false;
    return true;
}

void RecoverSlotOperation()
{
    std::vector<uint8_t> marker;
    const std::wstring marker_path = staging(L".undo");
    if (save_local::read_file(marker_path, marker)) {
        const std::vector<Restore> restores = restores_of(std::string(marker.begin(), marker.end()));
        // Only a fully rolled-back operation loses its marker, and its backups after it; otherwise
        // the next start tries again from the same backups.
        finish(roll_back(restores));
        return;
    }
    // A marker that stands but cannot be read yet keeps its backups: without them its rollback
    // would delete the slots it protects.
    if (marker_stands())
        return;
    remove_staging();
}

void SetSlotOperationStopForTests(int step_number) { g_stop_at = step_number; }
void SetSlotOperationFailureForTests(int step_number) { g_fail_at = step_number; }
void SetSlotRollbackFailureForTests(bool fail) { g_fail_rollback = fail; }
int SlotOperationStepsForTests() { return g_steps; }
