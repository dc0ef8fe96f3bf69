// The windows of one Wine virtual desktop as Windows itself sees them, for the tests that run
// adcview.exe there: where a window's frame and client area lie and at what DPI, its pixels with
// the frame Wine draws, the system's own pictures to compare with, and input as a user gives it.
// Usage: window_probe DESKTOP COMMAND [ARGUMENTS]
//   run EXE                 runs EXE on DESKTOP, prints "pid N" and ends with EXE's status
//   rects TITLE             waits for the window; prints its frame, client area, DPI, screen
//                           and the screen's work area
//   grab TITLE FILE         the window's frame and client area as the screen shows them (PPM)
//   screen FILE             the whole screen (PPM)
//   icon SOURCE SIZE FILE   SOURCE (an .exe's first icon, "application", "warning", "error" or
//                           "stock-warning", the shell's)
//                           drawn SIZE x SIZE on black, then beside it on white (PPM)
//   close-box TITLE         clicks the middle of the frame's close box
//   keys TITLE KEYS         types KEYS into the window: chords joined by "," (alt+f4,
//                           alt+space,c, apps,down, return, escape)
//   gone TITLE              waits until no window has TITLE
// Commands that give input print "sent COUNTER" (the performance counter) just before it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: window_probe DESKTOP run EXE | rects TITLE | grab TITLE FILE | "
                 "screen FILE | icon SOURCE SIZE FILE | close-box TITLE | keys TITLE KEYS | "
                 "gone TITLE\n");
    return 2;
}

HWND FindShown(const wchar_t *title) {
    HWND window = FindWindowW(nullptr, title);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// The window once it is shown, given 30 s.
HWND WaitFor(const wchar_t *title) {
    for (int tries = 0; tries < 600; ++tries) {
        if (HWND window = FindShown(title))
            return window;
        Sleep(50);
    }
    std::fprintf(stderr, "window_probe: no window \"%ls\"\n", title);
    return nullptr;
}

void PrintRect(const char *what, const RECT &rect) {
    std::printf("%s %ld %ld %ld %ld\n", what, rect.left, rect.top, rect.right, rect.bottom);
}

int Rects(HWND window) {
    RECT frame{};
    RECT client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    OffsetRect(&client, corner.x, corner.y);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    PrintRect("frame", frame);
    PrintRect("client", client);
    PrintRect("screen", monitor.rcMonitor);
    PrintRect("work", monitor.rcWork);
    std::printf("dpi %u\n", GetDpiForWindow(window));
    std::printf("awareness %d\n", static_cast<int>(GetAwarenessFromDpiAwarenessContext(
                                      GetWindowDpiAwarenessContext(window))));
    return 0;
}

// 24-bit pixels, top row first, as a binary PPM.
bool WritePpm(const char *file, int width, int height, const std::vector<unsigned char> &bgra) {
    std::FILE *out = std::fopen(file, "wb");
    if (!out)
        return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t pixel = 0; pixel + 3 < bgra.size(); pixel += 4) {
        rgb.push_back(bgra[pixel + 2]);
        rgb.push_back(bgra[pixel + 1]);
        rgb.push_back(bgra[pixel]);
    }
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    return std::fclose(out) == 0 && written;
}

// A top-down 32-bit bitmap to draw into and read back.
struct Canvas {
    int width;
    int height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void *bits = nullptr;

    Canvas(int canvasWidth, int canvasHeight) : width(canvasWidth), height(canvasHeight) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    bool write(const char *file) const {
        GdiFlush();
        const auto *first = static_cast<const unsigned char *>(bits);
        return WritePpm(file, width, height,
                        {first, first + static_cast<std::size_t>(width) *
                                            static_cast<std::size_t>(height) * 4});
    }
};

int GrabArea(const RECT &area, const char *file) {
    Canvas canvas(area.right - area.left, area.bottom - area.top);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc, 0, 0, canvas.width, canvas.height, screen, area.left, area.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return canvas.write(file) ? 0 : 1;
}

int Grab(HWND window, const char *file) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return GrabArea(frame, file);
}

int GrabScreen(const char *file) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return GrabArea(monitor.rcMonitor, file);
}

// A named resource's name lives only as long as the call: kept as a copy.
struct IconGroup {
    std::wstring name;
    LPCWSTR id = nullptr;
    LPCWSTR get() const { return id ? id : name.c_str(); }
};

BOOL CALLBACK TakeFirstIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    auto *group = reinterpret_cast<IconGroup *>(found);
    if (IS_INTRESOURCE(name))
        group->id = name;
    else
        group->name = name;
    return FALSE;
}

HICON LoadSourceIcon(const wchar_t *source, int size) {
    if (std::wcscmp(source, L"application") == 0)
        return static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, 0));
    if (std::wcscmp(source, L"warning") == 0)
        return static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, size, size, 0));
    if (std::wcscmp(source, L"error") == 0)
        return static_cast<HICON>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, size, size, 0));
    if (std::wcscmp(source, L"stock-warning") == 0) { // the shell's, which Qt's style draws
        SHSTOCKICONINFO stock{};
        stock.cbSize = sizeof(stock);
        if (FAILED(SHGetStockIconInfo(SIID_WARNING, SHGSI_ICONLOCATION, &stock)))
            return nullptr;
        HICON icon = nullptr;
        return PrivateExtractIconsW(stock.szPath, stock.iIcon, size, size, &icon, nullptr, 1, 0) ==
                       1
                   ? icon
                   : nullptr;
    }
    HMODULE program = LoadLibraryExW(source, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!program)
        return nullptr;
    IconGroup group;
    EnumResourceNamesW(program, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, TakeFirstIconGroup,
                       reinterpret_cast<LONG_PTR>(&group));
    return group.id || !group.name.empty()
               ? static_cast<HICON>(LoadImageW(program, group.get(), IMAGE_ICON, size, size, 0))
               : nullptr;
}

int DrawIcon(const wchar_t *source, int size, const char *file) {
    HICON icon = LoadSourceIcon(source, size);
    if (!icon) {
        std::fprintf(stderr, "window_probe: no icon from %ls\n", source);
        return 1;
    }
    // On black and on white: where both agree, the icon is opaque.
    Canvas canvas(2 * size, size);
    RECT black{0, 0, size, size};
    RECT white{size, 0, 2 * size, size};
    FillRect(canvas.dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(canvas.dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(canvas.dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    DrawIconEx(canvas.dc, size, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    return canvas.write(file) ? 0 : 1;
}

LONGLONG Counter() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void Announce() {
    std::printf("sent %lld\n", Counter());
    std::fflush(stdout);
}

void Bring(HWND window) {
    SetForegroundWindow(window);
    Sleep(300);
}

INPUT MouseButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

LRESULT HitTest(HWND window, LONG x, LONG y) {
    DWORD_PTR hit = HTNOWHERE;
    SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &hit);
    return static_cast<LRESULT>(hit);
}

// The first and last of the points from..to (one coordinate changing) where the system says the
// close box is, or false.
bool CloseBoxExtent(HWND window, POINT from, POINT step, int count, LONG &first, LONG &last) {
    bool found = false;
    for (int n = 0; n < count; ++n) {
        const LONG x = from.x + n * step.x;
        const LONG y = from.y + n * step.y;
        if (HitTest(window, x, y) == HTCLOSE) {
            const LONG along = step.x ? x : y;
            if (!found)
                first = along;
            last = along;
            found = true;
        }
    }
    return found;
}

// Moves the pointer to target as a mouse moves it and clicks there; announced just before the
// button goes down.
bool ClickAt(POINT target) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Every event says where it happens: a button pressed where the pointer was a moment ago
    // is not a click on the target.
    INPUT moves[3] = {MouseButton(MOUSEEVENTF_MOVE), MouseButton(MOUSEEVENTF_LEFTDOWN),
                      MouseButton(MOUSEEVENTF_LEFTUP)};
    for (INPUT &move : moves) {
        move.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        move.mi.dx = MulDiv(target.x, 65535, screenWidth - 1);
        move.mi.dy = MulDiv(target.y, 65535, screenHeight - 1);
    }
    // Wine takes the X pointer's place back now and then after a move: moved again until the
    // pointer has stayed on the target for half a second.
    POINT pointer{};
    int steady = 0;
    for (int tries = 0; tries < 100 && steady < 5; ++tries) {
        if (steady == 0 && SendInput(1, moves, sizeof(INPUT)) != 1)
            return false;
        Sleep(100);
        GetCursorPos(&pointer);
        steady = pointer.x == target.x && pointer.y == target.y ? steady + 1 : 0;
    }
    if (steady < 5) {
        std::fprintf(stderr, "window_probe: the pointer is at %ld,%ld, not %ld,%ld\n", pointer.x,
                     pointer.y, target.x, target.y);
        return false;
    }
    Announce();
    return SendInput(2, moves + 1, sizeof(INPUT)) == 2;
}

// Where the system says the frame's close box is, from the middle of the title bar across, then
// up and down the middle of what it calls the close box there; false when it has none.
bool FindCloseBox(HWND window, RECT &box) {
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    const LONG titleY = (frame.top + corner.y) / 2;
    return CloseBoxExtent(window, {frame.left, titleY}, {1, 0}, frame.right - frame.left, box.left,
                          box.right) &&
           CloseBoxExtent(window, {(box.left + box.right) / 2, frame.top}, {0, 1},
                          corner.y - frame.top, box.top, box.bottom);
}

int ClickCloseBox(HWND window) {
    Bring(window);
    RECT box{};
    if (!FindCloseBox(window, box)) {
        std::fprintf(stderr, "window_probe: the frame has no close box\n");
        return 1;
    }
    return ClickAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2}) ? 0 : 1;
}

WORD VirtualKey(const std::string &name) {
    if (name == "alt")
        return VK_MENU;
    if (name == "shift")
        return VK_SHIFT;
    if (name == "ctrl")
        return VK_CONTROL;
    if (name == "left")
        return VK_LEFT;
    if (name == "f4")
        return VK_F4;
    if (name == "f10")
        return VK_F10;
    if (name == "down")
        return VK_DOWN;
    if (name == "apps")
        return VK_APPS; // the context-menu key
    if (name == "space")
        return VK_SPACE;
    if (name == "return")
        return VK_RETURN;
    if (name == "escape")
        return VK_ESCAPE;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<WORD>(name[0] - 'a' + 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<WORD>(name[0]); // the digit keys' codes are their characters
    return 0;
}

INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

int Keys(HWND window, const std::string &keys) {
    std::vector<std::vector<INPUT>> chords;
    for (const std::string &chord : Split(keys, ',')) {
        std::vector<WORD> held;
        for (const std::string &name : Split(chord, '+')) {
            const WORD key = VirtualKey(name);
            if (!key) {
                std::fprintf(stderr, "window_probe: no key \"%s\"\n", name.c_str());
                return 2;
            }
            held.push_back(key);
        }
        std::vector<INPUT> pressed;
        for (const WORD key : held)
            pressed.push_back(Key(key, false));
        for (auto key = held.rbegin(); key != held.rend(); ++key)
            pressed.push_back(Key(*key, true));
        chords.push_back(pressed);
    }
    Bring(window);
    for (std::size_t chord = 0; chord < chords.size(); ++chord) {
        if (chord > 0)
            Sleep(800); // a menu the chord before opened is up
        if (chord + 1 == chords.size())
            Announce(); // the gesture's last key: what comes before it may rightly go on
        auto &inputs = chords[chord];
        if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) !=
            inputs.size())
            return 1;
    }
    return 0;
}

int Gone(const wchar_t *title) {
    for (int tries = 0; tries < 600; ++tries) {
        if (!FindWindowW(nullptr, title))
            return 0;
        Sleep(50);
    }
    std::fprintf(stderr, "window_probe: \"%ls\" is still there\n", title);
    return 1;
}

int Run(const wchar_t *desktop, const wchar_t *program) {
    std::wstring desktopName(desktop);
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktopName.data();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "window_probe: cannot start %ls (%lu)\n", program, GetLastError());
        return 127;
    }
    std::printf("pid %lu\n", process.dwProcessId);
    std::fflush(stdout);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 4)
        return Usage();
    // Coordinates in the screen's own pixels at every DPI, not scaled for a DPI-unaware program.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::wstring command = argv[2];
    if (command == L"run")
        return Run(argv[1], argv[3]);
    // Before this thread has any window: it then sees the desktop's windows, and its input
    // goes there.
    // Wine ends a desktop when nothing is on it, and a program started there makes it anew:
    // it may take a moment to exist.
    HDESK desktop = nullptr;
    for (int tries = 0; tries < 600 && !desktop; ++tries)
        if (!(desktop = OpenDesktopW(argv[1], 0, FALSE, GENERIC_ALL)))
            Sleep(50);
    if (!desktop || !SetThreadDesktop(desktop)) {
        std::fprintf(stderr, "window_probe: no desktop %ls\n", argv[1]);
        return 1;
    }
    auto narrow = [](const wchar_t *wide) {
        std::string text;
        for (; *wide; ++wide)
            text.push_back(static_cast<char>(*wide));
        return text;
    };
    if (command == L"gone")
        return Gone(argv[3]);
    if (command == L"screen" && argc == 4)
        return GrabScreen(narrow(argv[3]).c_str());
    if (command == L"icon" && argc == 6)
        return DrawIcon(argv[3], std::atoi(narrow(argv[4]).c_str()), narrow(argv[5]).c_str());
    HWND window = WaitFor(argv[3]);
    if (!window)
        return 1;
    if (command == L"rects" && argc == 4)
        return Rects(window);
    if (command == L"grab" && argc == 5)
        return Grab(window, narrow(argv[4]).c_str());
    if (command == L"close-box" && argc == 4)
        return ClickCloseBox(window);
    if (command == L"keys" && argc == 5)
        return Keys(window, narrow(argv[4]));
    return Usage();
}
