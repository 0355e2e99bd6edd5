// Windows (MinGW-w64 over msvcrt or the UCRT).

#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// A standard stream with no handle behind it (a program started detached from any console, or with its
// handles not given), as the C library sees it: it takes a missing handle, or one of no type it knows, for
// none, and every write to the stream then fails.
bool standardStreamMissing(std::FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    return handle == -1 || handle == -2;  // msvcrt's and the UCRT's "no handle"
}

}  // namespace

namespace {

// The DLL search limited to System32, before any code of the program or its runtime loads a DLL. GLFW
// loads dinput8, the xinput DLLs, dwmapi, shcore and opengl32 by name at start-up (LoadLibraryA), and
// libssp's stack-protector set-up, a constructor, calls CryptAcquireContextA, whose crypto provider loads
// crypt32 and bcrypt by name. For a name that is not one of Windows' KnownDLLs, Windows' default search looks
// in the program's own folder and then, after the system's folders, in the current one, so that a
// same-named DLL left in bin\ (or in the folder a user starts it in) would run inside the walk, with the
// user's rights. Every DLL the program needs is Windows' own. A constructor of priority 101, the first a
// program may take, runs before every constructor of default priority (libssp's among them) and before
// main; nothing of the C runtime's start-up before the constructors loads a DLL. The call is imported
// plainly, so a Windows without it (7 before KB2533623, long out of support) refuses to start the program
// rather than run it unprotected.
__attribute__((constructor(101))) void limitDllSearch() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace

// The trace and the reports are bytes, not text: binary mode keeps every line ending a plain LF, as on Linux,
// so a trace file holds the same bytes and the records' lengths are what the file holds.
//
// Linux's guard against a closed descriptor has no fault to guard here: the standard handles are slots of
// their own (GetStdHandle), which no file the program or GLFW opens ever fills, and the C library keeps its
// descriptors 0 to 2 reserved even when no handle stands behind them. What remains of the guard's purpose is
// the outcome: a program given no standard output writes its trace nowhere and succeeds, as it does on Linux
// with /dev/null, rather than failing on a write no one could read. So a missing handle gets NUL. (The DLL
// search was limited before main: limitDllSearch.)
void prepareStandardStreams() {
    if (standardStreamMissing(stdout)) std::freopen("NUL", "wb", stdout);
    if (standardStreamMissing(stderr)) std::freopen("NUL", "wb", stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

// A double-click (Explorer, the Start menu's shortcut) gives the program a console of its own, which closes
// the moment it ends: the message would flash past unread. So when the program is alone in its console and
// its standard output is that console, the message is shown in a message box too, and the program ends
// once the user has read it. A message box rather than "press a key" in the console: it is Windows' own
// way to say a program could not start, it comes to the front over whatever the console is behind, and it
// needs no keyboard focus in a console the user never asked for. Its text says, in a user's words, what
// failed and what to do, then the program's own message. Started from cmd or PowerShell (which share the
// console) or with its output redirected, nothing but the text on standard output changes hands, and that
// stays the program's fixed text, with no line end: the line end that keeps cmd's prompt off the message's
// line goes to standard error, and only where both are the console.
void reportStartFailure(const char* message) {
    std::printf("%s", message);
    std::fflush(stdout);
    if (isConsole(STD_OUTPUT_HANDLE) && isConsole(STD_ERROR_HANDLE)) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1 && isConsole(STD_OUTPUT_HANDLE)) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "mazewalk could not open its window, because it needs OpenGL 3.3 and this computer's "
                      "graphics driver does not offer it (a remote desktop often offers none).\n\n"
                      "Install the newest driver for the graphics card from its maker, or start mazewalk on "
                      "the computer itself. README.txt, in the folder above bin, says more under \"If it "
                      "cannot start\".\n\n"
                      "The program's message: %s",
                      message);
        MessageBoxA(nullptr, text, "mazewalk could not start", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
}

// Started alone in its console (a double-click), the program's own reports scroll out of the console at once
// under thousands of trace lines a second, and the user sees only black walls or a plain window. So the file
// is named on standard error (the program's own line on standard output stays as it is), and, alone in its
// console, shown in a box before the walk goes on without it: one box for each file, of which start-up
// reads four.
void reportUnreadableAsset(const char* path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    const char* const named = length > 0 && length < sizeof full ? full : path;
    std::fprintf(stderr, "mazewalk: could not read %s\n", named);
    std::fflush(stderr);
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1 && isConsole(STD_OUTPUT_HANDLE)) {
        char text[2 * MAX_PATH + 512];
        std::snprintf(text, sizeof text,
                      "mazewalk could not read %s, so the walk goes on without it (black walls, or a plain "
                      "window).\n\nIt reads its shaders and images from the folder above the one it is started "
                      "in: keep the folders as the zip or the installer made them, and start bin\\mazewalk.exe. "
                      "README.txt says more under \"Starting it\".",
                      named);
        MessageBoxA(nullptr, text, "mazewalk could not read a file", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
    }
}

namespace {

// The console event that asked the program to end, as 1 + its CTRL_..._EVENT number (CTRL_C_EVENT is 0), or
// 0. Written by the console's handler thread, read by the frame loop.
volatile LONG endingEvent = 0;
// Before the frame loop (0), no event is handled here: Windows' own handler ends the process at once.
volatile LONG deferring = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (InterlockedCompareExchange(&deferring, 0, 0) == 0) return FALSE;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // A second Ctrl+C while ending: not handled here, so Windows' own handler ends the process at once.
        return InterlockedCompareExchange(&endingEvent, static_cast<LONG>(event) + 1, 0) == 0;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        InterlockedCompareExchange(&endingEvent, static_cast<LONG>(event) + 1, 0);
        // Windows ends the process as soon as this handler returns (and after some seconds if it never does):
        // it waits here while the frame loop finishes its frame and endFor ends the process.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// Ctrl+C and Ctrl+Break in the console, and the console window closed (or the session ending), are noted; the
// walk then ends at the end of its frame as the close button ends it, with the trace whole. A program whose
// starter asked for Ctrl+C to be ignored (start /b, a console's "ignore" flag) keeps ignoring Ctrl+C: Windows
// does not call the handler then.
void catchEndingRequests() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void deferEndingRequests() { InterlockedExchange(&deferring, 1); }

int endingRequest() { return static_cast<int>(endingEvent); }

// As Windows' own handler ends a console program for each of these events: with STATUS_CONTROL_C_EXIT
// (0xC000013A, -1073741510 as cmd's %ERRORLEVEL% shows it), which shells take for "interrupted", as Linux
// shells take 130. Only the low byte of it, 58, reaches a Linux parent under Wine.
void endFor(int request) {
    (void)request;  // every console event ends the same way
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

namespace {

HANDLE handleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// MinGW's stat gives st_dev and st_ino as 0 for every file, so "the same file" is asked of the handles: the
// volume and the file's index on it.
bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return GetFileInformationByHandle(a, &first) != 0 && GetFileInformationByHandle(b, &second) != 0 &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

long long positionOf(HANDLE file) {
    LARGE_INTEGER position{};
    return SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT) != 0 ? position.QuadPart : -1;
}

long long sizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) != 0 ? size.QuadPart : -1;
}

}  // namespace

// A disk file (not a console, a pipe or NUL) that standard error does not share, with the handle at the
// file's end, where the trace then starts: cmd's > leaves it at 0 of an empty file, cmd's >> at the end of
// what the file held. A handle anywhere else may be one whose writes go to the end wherever it stands (opened
// for appending, by Windows or by a parent's C library) or one that overwrites from there; Windows does not
// say which, so such a file is not cut.
long long traceFileStart(std::FILE* out, std::FILE* report) {
    const HANDLE file = handleOf(out);
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK) return -1;
    const HANDLE other = handleOf(report);
    if (other != INVALID_HANDLE_VALUE && GetFileType(other) == FILE_TYPE_DISK && sameFile(file, other)) return -1;
    const long long start = positionOf(file);
    return start >= 0 && start == sizeOf(file) ? start : -1;
}

void cutTraceFile(std::FILE* out, long long wholeEnd, long length) {
    if (wholeEnd < 0 || length <= 0) return;
    const HANDLE file = handleOf(out);
    const long long reached = positionOf(file);
    if (reached < wholeEnd || reached - wholeEnd >= length) return;
    // Past the program's own last write, the file holds someone else's: it is not cut.
    if (sizeOf(file) != reached) return;
    // SetEndOfFile cuts at the handle's position and leaves it there, so a writer sharing the handle (a
    // batch file's block around the program) goes on from the cut.
    LARGE_INTEGER cut{};
    cut.QuadPart = wholeEnd;
    if (SetFilePointerEx(file, cut, nullptr, FILE_BEGIN) != 0) SetEndOfFile(file);
}

// The C library has no call for it, in either of its forms, so the stream is flushed into NUL: its
// descriptor stands for NUL while the buffer is written, then for its own file again.
void dropBuffered(std::FILE* stream) {
    const int fd = _fileno(stream);
    const int saved = _dup(fd);
    const int nul = _open("NUL", _O_WRONLY | _O_BINARY);
    if (saved < 0 || nul < 0 || _dup2(nul, fd) != 0) {
        if (saved >= 0) _close(saved);
        if (nul >= 0) _close(nul);
        return;
    }
    std::fflush(stream);
    _dup2(saved, fd);
    _close(saved);
    _close(nul);
}

// Windows has no FIFO a path can name, and a directory does not open as a file; the handle is still asked
// that it is a disk file, so that a device name (CON, NUL) is refused too.
std::FILE* openRegularFile(const char* path) {
    std::FILE* stream = std::fopen(path, "rb");
    if (stream != nullptr && GetFileType(handleOf(stream)) != FILE_TYPE_DISK) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}
