// A minimal Win32 window ticking every 50 ms, for measuring how evenly ticks
// arrive under Wine or Windows. Two timers:
//   settimer  SetTimer, as a naive program would use it: WM_TIMER messages
//             come only when the queue is otherwise empty, on a coarse clock.
//   precise   timeSetEvent at 1 ms resolution, posting a message to the
//             window; the tick is handled on the window's thread, as the
//             game's is. Ticks posted while the thread was held up are all
//             handled, back to back, once it runs again.
//   coalesced the same, but a tick is posted only when the one before has
//             been handled: a held-up thread sees one late tick, as with
//             SetTimer.
// Usage: tick_jitter.exe settimer|precise|coalesced SECONDS LOGFILE
// SECONDS 0 runs until the window is closed (Escape or WM_CLOSE). Each tick
// repaints the window in another colour, so screenshots tell ticks apart.
// Exits with 0 once the log is written.

#include <windows.h>
// After windows.h, whose types they use.
#include <mmsystem.h>
#include <shellapi.h>

#include <atomic>
#include <cwchar>
#include <memory>
#include <string>

#include "tick_log.h"

namespace {

constexpr wchar_t kClassName[] = L"SkyjumpTickBench";
constexpr wchar_t kTitle[] = L"Skyjump tick bench";
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr UINT kTickMs = 50;
constexpr UINT kPreciseResolutionMs = 1;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTickMessage = WM_APP + 1;
constexpr int kBadUsage = 2;
// Colours the ticks cycle through.
constexpr COLORREF kColours[] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 70, 200),
                                 RGB(220, 200, 40)};
constexpr std::size_t kColourCount = sizeof(kColours) / sizeof(kColours[0]);

enum class Mode { SetTimer, Precise, Coalesced };

struct Bench {
    Mode mode = Mode::SetTimer;
    ULONGLONG endTickCount = 0;  // GetTickCount64 at which to stop; 0: never
    std::unique_ptr<bench::TickLog> log;
    UINT preciseTimer = 0;
    HWND window = nullptr;
    std::atomic<bool> tickPosted{false};  // coalesced: a tick waits in the queue
};

// On winmm's timer thread.
void CALLBACK onPreciseTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* bench = reinterpret_cast<Bench*>(user);
    if (bench->mode == Mode::Coalesced && bench->tickPosted.exchange(true)) return;
    PostMessageW(bench->window, kTickMessage, 0, 0);
}

void stopTimers(Bench& bench) {
    if (bench.preciseTimer) {
        timeKillEvent(bench.preciseTimer);
        timeEndPeriod(kPreciseResolutionMs);
        bench.preciseTimer = 0;
    }
    KillTimer(bench.window, kTimerId);
}

void onTick(HWND window, Bench& bench) {
    bench.log->tick();
    InvalidateRect(window, nullptr, FALSE);
    if (bench.endTickCount && GetTickCount64() >= bench.endTickCount) DestroyWindow(window);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* bench = reinterpret_cast<Bench*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_NCCREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_TIMER:
            if (bench && wParam == kTimerId) onTick(window, *bench);
            return 0;
        case kTickMessage:
            if (bench) {
                bench->tickPosted = false;
                onTick(window, *bench);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            const std::size_t count = bench ? bench->log->count() : 0;
            HBRUSH brush = CreateSolidBrush(kColours[count % kColourCount]);
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            if (bench) stopTimers(*bench);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 4) return kBadUsage;
    Bench bench;
    const std::wstring mode = argv[1];
    if (mode == L"precise") {
        bench.mode = Mode::Precise;
    } else if (mode == L"coalesced") {
        bench.mode = Mode::Coalesced;
    } else if (mode != L"settimer") {
        return kBadUsage;
    }
    const unsigned long seconds = std::wcstoul(argv[2], nullptr, 10);
    bench.log = std::make_unique<bench::TickLog>(argv[3]);
    LocalFree(argv);
    if (seconds) bench.endTickCount = GetTickCount64() + seconds * 1000ULL;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, style, FALSE);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    bench.window = CreateWindowExW(0, kClassName, kTitle, style, x, y, width, height, nullptr,
                                   nullptr, instance, &bench);
    if (!bench.window) return 1;
    ShowWindow(bench.window, show);
    UpdateWindow(bench.window);

    if (bench.mode != Mode::SetTimer) {
        timeBeginPeriod(kPreciseResolutionMs);
        bench.preciseTimer = timeSetEvent(
            kTickMs, kPreciseResolutionMs, onPreciseTick, reinterpret_cast<DWORD_PTR>(&bench),
            TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
        if (!bench.preciseTimer) return 1;
    } else if (!SetTimer(bench.window, kTimerId, kTickMs, nullptr)) {
        return 1;
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return bench.log->flush() ? 0 : 1;
}
