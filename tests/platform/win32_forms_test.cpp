// Real forms of the Windows backend: what they paint, which control a click
// reaches, and the unload rules. Windows need a display: under Wine without
// an X server the system makes none, and these cases are skipped, except where
// the run gives them one (SKYJUMP_REQUIRE_WINDOWS, scripts/test-windows.sh).
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ci_skip.h"
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/controls.h"
#include "toolkit/cursor.h"
#include "toolkit/form.h"
#include "toolkit/letterbox.h"
#include "toolkit/text.h"

namespace {

// Set by the run that starts an X server for these cases: a display that does
// not answer there is a fault, not a reason to skip.
bool windowsRequired() { return skyjump_test::envFlag("SKYJUMP_REQUIRE_WINDOWS"); }

constexpr tk::Color kBack{10, 20, 30};
constexpr std::uint32_t kBoxPixel = 0xff00ff00u;
constexpr std::uint32_t kFrontBoxPixel = 0xff0000ffu;

// A form with a label half under a picture box, and a hidden box.
class ProbeForm : public tk::Form {
  public:
    int designs = 0;
    int clicks = 0;
    int coveredClicks = 0;
    std::vector<tk::MouseEvent> presses;
    bool unloadOnClick = false;
    tk::PictureBox* box = nullptr;
    tk::Timer* timer = nullptr;
    int ticks = 0;
    tk::Size size{200, 100};
    bool fullScreenAllowed = false;
    bool acceptsDrops = false;
    std::vector<tk::Key> keys;
    int contextMenus = 0;
    std::vector<std::vector<std::filesystem::path>> drops;

  protected:
    void Design() override {
        ++designs;
        setClientSize(size.width, size.height);
        setFullScreenAllowed(fullScreenAllowed);
        setAcceptsDroppedFiles(acceptsDrops);
        setBackColor(kBack);
        tk::Container& c = client();
        tk::Label& label = c.addLabel(tk::Rect(0, 0, 100, 100));
        label.onClick([this] {
            ++clicks;
            if (unloadOnClick) Unload();
        });
        label.onMouseDown([this](const tk::MouseEvent& e) { presses.push_back(e); });
        label.setCursor(tk::Cursor(handShape()));
        box = &c.addPictureBox(140, 0, tk::Picture(60, 100, kBoxPixel));
        // Created after the box, still behind it: labels lie behind window kinds.
        tk::Label& covered = c.addLabel(tk::Rect(150, 0, 50, 100));
        covered.onClick([this] { ++coveredClicks; });
        tk::PictureBox& hidden = c.addPictureBox(0, 0, tk::Picture(20, 20, kFrontBoxPixel));
        hidden.setVisible(false);
        timer = &addTimer(20);
        timer->onTick([this] { ++ticks; });
    }

    void Form_KeyDown(tk::Key key) override { keys.push_back(key); }
    void Form_ContextMenu() override { ++contextMenus; }
    void Form_FilesDropped(const std::vector<std::filesystem::path>& files) override {
        drops.push_back(files);
    }

    // A 32 x 32 pointer: a black square with a white middle.
    static tk::CursorShape handShape() {
        tk::Picture bitmap(32, 32, 0xffffffffu);
        tk::Picture mask(32, 32, 0xffffffffu);
        for (int y = 4; y < 20; ++y) {
            for (int x = 4; x < 20; ++x) {
                mask.setPixel(x, y, 0xff000000u);
                if (x < 6 || y < 6 || x > 17 || y > 17) bitmap.setPixel(x, y, 0xff000000u);
            }
        }
        return {bitmap, mask, tk::Point{4, 4}};
    }
};

class Win32Forms : public ::testing::Test {
  protected:
    void SetUp() override {
        HWND probe =
            CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        if (!probe) SKIP_OR_FAIL_IF(windowsRequired(), "no display: the system makes no windows");
        DestroyWindow(probe);
        app = std::make_unique<tk::Application>(argc, argv);
    }
    void TearDown() override {
        form.reset();
        app.reset();
    }
    HWND hwnd() const { return static_cast<HWND>(form->native()); }
    void click(int x, int y) {
        SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    int argc = 0;
    char** argv = nullptr;
    std::unique_ptr<tk::Application> app;
    std::unique_ptr<ProbeForm> form = std::make_unique<ProbeForm>();
};

TEST_F(Win32Forms, ShowsTheClientAtItsDesignedSizeCentredOnTheWorkArea) {
    form->Show();
    RECT client;
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTOPRIMARY), &info);
    const tk::Rect frame = form->frameGeometry();
    EXPECT_NEAR(frame.left() + frame.width() / 2, (info.rcWork.left + info.rcWork.right) / 2, 1);
    EXPECT_NEAR(frame.top() + frame.height() / 2, (info.rcWork.top + info.rcWork.bottom) / 2, 1);
}

TEST_F(Win32Forms, PaintsBackgroundAndVisibleBoxesOnly) {
    form->Show();
    const tk::Picture shot = form->grab();
    EXPECT_EQ(shot.pixel(5, 5), kBack.pixel());  // the hidden box is not drawn
    EXPECT_EQ(shot.pixel(150, 50), kBoxPixel);
    // The surface's changes reach the screen at the next refresh.
    bitBlt(form->box->surface(), 0, 0, 10, 10, tk::Surface(tk::Picture(10, 10, kFrontBoxPixel)), 0,
           0, tk::RasterOp::Copy);
    form->box->refresh();
    EXPECT_EQ(form->grab().pixel(145, 5), kFrontBoxPixel);
}

TEST_F(Win32Forms, ClicksReachTheFrontmostControl) {
    form->Show();
    click(50, 50);
    EXPECT_EQ(form->clicks, 1);
    click(170, 50);  // on the picture box lying over the second label
    EXPECT_EQ(form->coveredClicks, 0);
    SendMessageW(hwnd(), WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(30, 40));
    ASSERT_EQ(form->presses.size(), 2u);
    EXPECT_EQ(form->presses[1].button, tk::kRightButton);
    EXPECT_EQ(form->presses[1].shift, tk::kShiftMask);
    EXPECT_EQ(form->presses[1].x, 30.0f);
    EXPECT_EQ(form->presses[1].y, 40.0f);
    // The second press of a double click is neither a press nor a click.
    SendMessageW(hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 50));
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(form->clicks, 1);
    EXPECT_EQ(form->presses.size(), 2u);
}

// A right press opens the form's menu wherever no label takes the press
// itself: on the background and on a picture box, not on a label that
// hears its presses.
TEST_F(Win32Forms, ARightPressThatNoLabelTakesOpensTheFormsMenu) {
    form->Show();
    struct Case {
        const char* where;
        int x, y;
        int menus;    // Form_ContextMenu calls it makes
        int presses;  // mouse-down events the label hears
    };
    const Case cases[] = {
        {"the background", 120, 50, 1, 0},
        {"a picture box", 170, 50, 1, 0},
        {"a label with a press handler", 30, 40, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const int menus = form->contextMenus;
        const std::size_t presses = form->presses.size();
        SendMessageW(hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(form->contextMenus - menus, c.menus);
        EXPECT_EQ(form->presses.size() - presses, std::size_t(c.presses));
    }
    // A left press is no menu.
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 50));
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(120, 50));
    EXPECT_EQ(form->contextMenus, 2);
}

// A drop as the shell sends it: WM_DROPFILES with an HDROP, a DROPFILES
// header and the wide names, each ended by a NUL, the list by another.
HDROP droppedFiles(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) list += name + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return HDROP(memory);
}

TEST_F(Win32Forms, FilesDroppedOntoAFormThatAcceptsThemReachItWhileEnabled) {
    form->acceptsDrops = true;
    form->Show();
    EXPECT_NE(DWORD(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)) & WS_EX_ACCEPTFILES, 0u);
    const std::vector<std::wstring> names{L"C:\\수업\\봄 학기.csv", L"C:\\수업\\FF.wpx"};
    PostMessageW(hwnd(), WM_DROPFILES, WPARAM(droppedFiles(names)), 0);
    app->doEvents();
    ASSERT_EQ(form->drops.size(), 1u);
    EXPECT_EQ(form->drops[0], (std::vector<std::filesystem::path>{names[0], names[1]}));
    // A disabled window (the editor is open) takes no drop.
    form->setEnabled(false);
    PostMessageW(hwnd(), WM_DROPFILES, WPARAM(droppedFiles(names)), 0);
    app->doEvents();
    EXPECT_EQ(form->drops.size(), 1u);
}

TEST_F(Win32Forms, AFormThatTakesNoDropsSaysSoToTheSystem) {
    form->Show();
    EXPECT_EQ(DWORD(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)) & WS_EX_ACCEPTFILES, 0u);
}

// A text box whose paste handler takes text with a tab and leaves the rest
// to the box.
class PasteForm : public tk::Form {
  public:
    tk::TextBox* box = nullptr;
    std::vector<tk::Text> offered;

  protected:
    void Design() override {
        setClientSize(200, 60);
        box = &client().addTextBox(tk::Rect(10, 10, 180, 30));
        box->onPaste([this](const tk::Text& text) {
            offered.push_back(text);
            return text.find(u'\t') != tk::Text::npos;
        });
    }
};

void putOnClipboard(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// Holds Shift down for the keys the thread reads from now on, or lets it go.
void holdShift(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// The three ways a user pastes: the box's menu sends WM_PASTE, Ctrl+V (the
// character 0x16) becomes it inside the system's edit control, and
// Shift+Insert, which Wine's edit control pastes by itself unless the box
// makes it WM_PASTE too.
TEST_F(Win32Forms, APasteIntoATextBoxIsOfferedToItsHandlerFirst) {
    PasteForm paste;
    paste.Show();
    const HWND edit = FindWindowExW(static_cast<HWND>(paste.native()), nullptr, L"EDIT", nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    struct Case {
        const char* how;
        std::wstring clipboard;
        tk::Text boxAfter;  // the box starts empty
    };
    const Case cases[] = {
        {"a cell: the box pastes it", L"사과", u"사과"},
        {"a row: the handler takes it", L"사과\t배", u""},
    };
    struct Way {
        const char* name;
        std::function<void()> paste;
    };
    const Way ways[] = {
        {"WM_PASTE", [&] { SendMessageW(edit, WM_PASTE, 0, 0); }},
        {"Ctrl+V", [&] { SendMessageW(edit, WM_CHAR, 0x16, 0); }},
        {"Shift+Insert",
         [&] {
             holdShift(true);
             SendMessageW(edit, WM_KEYDOWN, VK_INSERT, 0);
             holdShift(false);
         }},
    };
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.how) + ", by " + way.name);
            paste.box->setText(u"");
            paste.offered.clear();
            putOnClipboard(edit, c.clipboard);
            way.paste();
            ASSERT_EQ(paste.offered.size(), 1u);
            EXPECT_EQ(paste.offered[0], tk::Text(c.clipboard.begin(), c.clipboard.end()));
            EXPECT_EQ(paste.box->text(), c.boxAfter);
        }
    }
    // Insert alone is no paste.
    paste.offered.clear();
    SendMessageW(edit, WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_TRUE(paste.offered.empty());
    paste.Unload();
}

TEST_F(Win32Forms, TheLabelsPointerShowsOverItAndTheArrowElsewhere) {
    form->Show();
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    auto pointerAt = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd(), &p);
        SetCursorPos(p.x, p.y);
        SendMessageW(hwnd(), WM_SETCURSOR, WPARAM(hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const HCURSOR overLabel = pointerAt(50, 50);
    EXPECT_NE(overLabel, nullptr);
    EXPECT_NE(overLabel, arrow);
    EXPECT_EQ(pointerAt(120, 50), arrow);
    EXPECT_EQ(pointerAt(50, 50), overLabel);
}

TEST_F(Win32Forms, TimersTickOnTheWindowThreadUntilTheUnload) {
    form->Show();
    form->timer->setEnabled(true);
    constexpr int kWantedTicks = 3;
    constexpr DWORD kPatienceMs = 5000;
    const DWORD start = GetTickCount();
    while (form->ticks < kWantedTicks && GetTickCount() - start < kPatienceMs) {
        app->doEvents();
        Sleep(1);
    }
    EXPECT_GE(form->ticks, kWantedTicks);
    form->Unload();
    const int atUnload = form->ticks;
    Sleep(100);
    app->doEvents();
    EXPECT_EQ(form->ticks, atUnload);
}

// The monitor of the form's window.
tk::Rect monitorOf(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    return tk::Rect(info.rcMonitor.left, info.rcMonitor.top,
                    info.rcMonitor.right - info.rcMonitor.left,
                    info.rcMonitor.bottom - info.rcMonitor.top);
}

TEST_F(Win32Forms, FullScreenScalesTheClientAndMapsClicksBack) {
    form->fullScreenAllowed = true;
    form->Show();
    EXPECT_FALSE(form->isFullScreen());
    const tk::Rect windowed = form->frameGeometry();
    SendMessageW(hwnd(), WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(form->isFullScreen());
    const tk::Rect monitor = monitorOf(hwnd());
    EXPECT_EQ(form->frameGeometry(), monitor);
    // The label's middle, where the letterbox shows it.
    const tk::Letterbox box(tk::Size{200, 100}, monitor.size());
    const tk::Rect shown = box.picture();
    click(shown.left() + int(50 * box.factor()), shown.top() + int(50 * box.factor()));
    EXPECT_EQ(form->clicks, 1);
    click(shown.left() + int(120 * box.factor()), shown.top() + int(50 * box.factor()));
    EXPECT_EQ(form->clicks, 1);
    // Esc leaves full screen for the same place; other keys reach the form.
    SendMessageW(hwnd(), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(form->isFullScreen());
    EXPECT_EQ(form->frameGeometry(), windowed);
    SendMessageW(hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(form->keys, (std::vector<tk::Key>{tk::Key::Space, tk::Key::Escape}));
}

TEST_F(Win32Forms, AFormTooLargeForTheWorkAreaOpensFullScreenWhenAllowed) {
    HWND desktop = GetDesktopWindow();
    const tk::Rect monitor = monitorOf(desktop);
    form->size = tk::Size{monitor.width() + 100, monitor.height()};
    form->fullScreenAllowed = true;
    form->Show();
    EXPECT_TRUE(form->isFullScreen());
    EXPECT_EQ(form->frameGeometry(), monitorOf(hwnd()));
}

// The work area of the form's monitor.
tk::Rect workAreaOf(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    return tk::Rect(info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
                    info.rcWork.bottom - info.rcWork.top);
}

// Full screen entered before the window was first shown, as --fullscreen and
// a screen too small for the framed window do: leaving it must give a shown,
// framed window that takes input, with its title bar on the work area, and
// F11 must work again.
TEST_F(Win32Forms, LeavingAFullScreenBegunBeforeTheFirstShowGivesAFramedWindow) {
    const tk::Rect work = workAreaOf(GetDesktopWindow());
    struct Case {
        const char* name;
        tk::Size size;
        bool asked;  // full screen asked for before the show
    };
    const Case cases[] = {
        {"asked for", tk::Size{200, 100}, true},
        {"too tall for the work area", tk::Size{work.width() / 2, work.height() + 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<ProbeForm>();
        form->size = c.size;
        form->fullScreenAllowed = true;
        if (c.asked) form->setFullScreen(true);
        form->Show();
        ASSERT_TRUE(form->isFullScreen());
        ASSERT_EQ(form->frameGeometry(), monitorOf(hwnd()));
        for (int round = 0; round < 2; ++round) {
            SendMessageW(hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
            ASSERT_FALSE(form->isFullScreen());
            EXPECT_TRUE(IsWindowVisible(hwnd()));
            EXPECT_TRUE(IsWindowEnabled(hwnd()));
            const DWORD style = DWORD(GetWindowLongPtrW(hwnd(), GWL_STYLE));
            EXPECT_EQ(style & WS_CAPTION, DWORD(WS_CAPTION));
            RECT client;
            GetClientRect(hwnd(), &client);
            EXPECT_EQ(client.right, c.size.width);
            EXPECT_EQ(client.bottom, c.size.height);
            // The title bar is on the work area: a window taller than the
            // area keeps its top edge at the area's top.
            const tk::Rect frame = form->frameGeometry();
            EXPECT_GE(frame.top(), work.top());
            EXPECT_GE(frame.left(), work.left());
            EXPECT_LE(frame.right(), work.right());
            if (frame.height() > work.height()) {
                EXPECT_EQ(frame.top(), work.top());
            } else {
                EXPECT_LE(frame.bottom(), work.bottom());
            }
            // The pointer finds the window: shown, and where it says it is.
            POINT middle{50, 50};
            ClientToScreen(hwnd(), &middle);
            EXPECT_EQ(WindowFromPoint(middle), hwnd());
            SendMessageW(hwnd(), WM_KEYDOWN, VK_F11, 0);
            ASSERT_TRUE(form->isFullScreen());
            EXPECT_EQ(form->frameGeometry(), monitorOf(hwnd()));
        }
        EXPECT_TRUE(form->keys.empty());
    }
}

// The program's window has the caption every program has; the window it
// owns is its dialog.
TEST_F(Win32Forms, TheProgramsWindowHasANormalCaptionAndItsDialogStaysOwned) {
    form->setIcon({tk::Picture(32, 32, kBoxPixel)});
    form->Show();
    const DWORD style = DWORD(GetWindowLongPtrW(hwnd(), GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              DWORD(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_EQ(exStyle & WS_EX_TOOLWINDOW, 0u);
    EXPECT_EQ(GetWindow(hwnd(), GW_OWNER), nullptr);
    // The program's icon at the caption's size.
    EXPECT_NE(SendMessageW(hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
    ShowWindow(hwnd(), SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd()));
    ShowWindow(hwnd(), SW_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd()));

    ProbeForm dialog;
    dialog.setOwner(form.get());
    dialog.Show();
    const HWND dialogWindow = static_cast<HWND>(dialog.native());
    EXPECT_EQ(GetWindow(dialogWindow, GW_OWNER), hwnd());
    EXPECT_NE(DWORD(GetWindowLongPtrW(dialogWindow, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, 0u);
    EXPECT_EQ(DWORD(GetWindowLongPtrW(dialogWindow, GWL_STYLE)) & WS_MINIMIZEBOX, 0u);
    dialog.Unload();
}

TEST_F(Win32Forms, F11IsAKeyLikeAnyOtherWhereFullScreenIsNotAllowed) {
    form->Show();
    SendMessageW(hwnd(), WM_KEYDOWN, VK_F11, 0);
    EXPECT_FALSE(form->isFullScreen());
    EXPECT_EQ(form->keys, std::vector<tk::Key>{tk::Key::F11});
}

// The form's own shortcuts are O and E with Ctrl alone; with another
// modifier, or none, they are keys like any other.
TEST_F(Win32Forms, CtrlOAndCtrlEAreTheFormsShortcutsOnlyWithCtrlAlone) {
    form->Show();
    struct Case {
        WPARAM key;
        bool ctrl, shift;
        tk::Key heard;
    };
    const Case cases[] = {
        {'O', true, false, tk::Key::CtrlO},  {'E', true, false, tk::Key::CtrlE},
        {'O', false, false, tk::Key::Other}, {'E', true, true, tk::Key::Other},
        {'S', true, false, tk::Key::Other},
    };
    BYTE keys[256];
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        GetKeyboardState(keys);
        keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        form->keys.clear();
        SendMessageW(hwnd(), WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(form->keys, std::vector<tk::Key>{c.heard});
    }
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST_F(Win32Forms, UnloadFromItsOwnHandlerAndShowAfresh) {
    form->Show();
    form->unloadOnClick = true;
    click(50, 50);
    EXPECT_FALSE(form->isLoaded());
    EXPECT_EQ(app->loadedFormCount(), 0);
    form->Show();
    EXPECT_EQ(form->designs, 2);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Win32Forms, TheCloseBoxUnloadsOnlyAnEnabledToolWindow) {
    form->Show();
    form->setEnabled(false);
    SendMessageW(hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form->isLoaded());
    form->setEnabled(true);
    SendMessageW(hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form->isLoaded());
}

// --- Scaled screens ---

// A move to a monitor with another DPI, as the system reports it: framed, the
// window takes the place suggested, and the core then sizes it for the scale
// its window has (here the same screen's, so the form's own size again);
// full screen, it keeps covering its monitor.
TEST_F(Win32Forms, AChangeOfDpiTakesTheSuggestedPlaceThenTheSizeForTheScale) {
    constexpr UINT kNewDpi = 144;
    const RECT suggested{100, 120, 100 + 450, 120 + 300};
    form->fullScreenAllowed = true;
    form->Show();
    SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(kNewDpi, kNewDpi), LPARAM(&suggested));
    EXPECT_EQ(form->frameGeometry().topLeft(), (tk::Point{100, 120}));
    RECT client;
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    click(50, 50);
    EXPECT_EQ(form->clicks, 1);

    SendMessageW(hwnd(), WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(form->isFullScreen());
    SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(kNewDpi, kNewDpi), LPARAM(&suggested));
    EXPECT_EQ(form->frameGeometry(), monitorOf(hwnd()));
}

// A form of the main window's size, with a label of black text on white
// and a text box, to measure at a screen's DPI.
class ScaleProbeForm : public tk::Form {
  public:
    static constexpr tk::Size kClient{1024, 768};
    static constexpr tk::Rect kLabel{100, 100, 400, 60};
    static constexpr tk::Rect kTextBox{100, 300, 300, 40};
    static constexpr double kPointSize = 18.0;
    explicit ScaleProbeForm(const tk::Text& face) : font_{face, kPointSize, false} {}
    tk::Size size = kClient;
    bool fullScreenAllowed = false;

  protected:
    void Design() override {
        setClientSize(size.width, size.height);
        setFullScreenAllowed(fullScreenAllowed);
        setBackColor(tk::Color{255, 255, 255});
        tk::Label& label = client().addLabel(kLabel, u"Scale 150");
        label.setFont(font_);
        label.setForeColor(tk::Color{0, 0, 0});
        client().addTextBox(kTextBox).setFont(font_);
    }

  private:
    tk::Font font_;
};

// Pixels of part of a window's client area, as the screen shows them.
tk::Picture windowPixels(HWND hwnd, const tk::Rect& part) {
    tk::Picture out(part.width(), part.height());
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), part.width(), -part.height(), 1, 32, BI_RGB};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const HDC window = GetDC(hwnd);
    BitBlt(memory, 0, 0, part.width(), part.height(), window, part.left(), part.top(), SRCCOPY);
    ReleaseDC(hwnd, window);
    GdiFlush();
    std::memcpy(out.row(0), bits, std::size_t(part.width()) * part.height() * 4);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return out;
}

// The bounding box of the dark pixels: the ink of black text on white.
tk::Size inkExtent(const tk::Picture& picture) {
    constexpr int kDark = 128;
    int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xffu) >= kDark) continue;  // the blue channel
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? tk::Size{} : tk::Size{right - left + 1, bottom - top + 1};
}

// What the child process reports: the form as it opened at the screen's DPI.
constexpr wchar_t kReportVariable[] = L"SKYJUMP_SCALED_FORM_REPORT";

// The child: made aware of each monitor's DPI, as the program's manifest
// makes the game, it shows the probe form and writes what it measured. Run
// only by the test below, in a process started at the DPI it wants.
TEST(Win32FormsAtScale, DISABLED_ReportsTheFormAsShown) {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(kReportVariable, path, MAX_PATH))
        GTEST_SKIP() << "runs only as the child of the scaled-form test, which names its report";
    using SetAwareness = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const auto set = reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (set) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    int argc = 0;
    tk::Application app(argc, nullptr);
#ifdef SKYJUMP_TEXT_FONT_FILE
    std::u16string file = tk::fromUtf8(SKYJUMP_TEXT_FONT_FILE);
    std::replace(file.begin(), file.end(), u'/', u'\\');
    const std::vector<tk::Text> families = app.registerFont(file);
#else
    const std::vector<tk::Text> families;
#endif
    ASSERT_FALSE(families.empty()) << "no font for the label's text";

    ScaleProbeForm form(families.front());
    form.Show();
    app.doEvents();
    const HWND hwnd = static_cast<HWND>(form.native());
    RECT client;
    GetClientRect(hwnd, &client);
    const double scale = double(client.right) / ScaleProbeForm::kClient.width;
    const auto out = [scale](int v) { return int(v * scale + 0.5); };
    const tk::Rect label = ScaleProbeForm::kLabel;
    const tk::Size ink =
        inkExtent(windowPixels(hwnd, tk::Rect(out(label.left()), out(label.top()),
                                              out(label.width()), out(label.height()))));
    LOGFONTW font{};
    const HWND box = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
    GetObjectW(HFONT(SendMessageW(box, WM_GETFONT, 0, 0)), sizeof(font), &font);
    form.Unload();

    // A form that fits the work area at 96 DPI, three quarters of its
    // height, grown by the screen's scale.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    ScaleProbeForm tall(families.front());
    tall.size = tk::Size{640, (monitor.rcWork.bottom - monitor.rcWork.top) * 3 / 4};
    tall.fullScreenAllowed = true;
    tall.Show();
    const bool tallFills = tall.isFullScreen();
    tall.Unload();

    FILE* report = _wfopen(path, L"w");
    ASSERT_NE(report, nullptr);
    std::fprintf(report, "%ld %ld %d %d %ld %d\n", client.right, client.bottom, ink.width,
                 ink.height, font.lfHeight, tallFills ? 1 : 0);
    std::fclose(report);
}

// What a child reported, or nothing when it wrote no report.
struct ScaledForm {
    tk::Size client;
    tk::Size ink;
    long fontHeight = 0;
    bool tallFills = false;
};

// Wine takes the screen's DPI from the user's display settings when a
// process starts: this sets them, and puts back what was there before.
class ScreenDpi {
  public:
    static constexpr wchar_t kKey[] = L"Control Panel\\Desktop";
    static constexpr wchar_t kValue[] = L"LogPixels";

    ScreenDpi() {
        DWORD size = sizeof(saved_);
        had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &saved_,
                            &size) == ERROR_SUCCESS;
    }
    ~ScreenDpi() {
        if (had_) {
            set(saved_);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
        }
    }
    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

    void set(DWORD dpi) const {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof(dpi));
    }

  private:
    DWORD saved_ = 0;
    bool had_ = false;
};

// This test program again, running only the child above, at the DPI set.
std::optional<ScaledForm> formAtCurrentDpi(const std::filesystem::path& report) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + self +
                           L"\" --gtest_also_run_disabled_tests "
                           L"--gtest_filter=Win32FormsAtScale.DISABLED_ReportsTheFormAsShown";
    SetEnvironmentVariableW(kReportVariable, report.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(kReportVariable, nullptr);
    if (!started) return std::nullopt;
    constexpr DWORD kPatienceMs = 60000;
    WaitForSingleObject(process.hProcess, kPatienceMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    FILE* in = _wfopen(report.c_str(), L"r");
    if (!in) return std::nullopt;
    ScaledForm form;
    int fills = 0;
    const int read = std::fscanf(in, "%d %d %d %d %ld %d", &form.client.width, &form.client.height,
                                 &form.ink.width, &form.ink.height, &form.fontHeight, &fills);
    std::fclose(in);
    std::filesystem::remove(report);
    if (read != 6) return std::nullopt;
    form.tallFills = fills != 0;
    return form;
}

// At 125 % and 150 % a form's client grows by the scale in the screen's
// pixels, and its text is drawn at that size, not at the 96-DPI size and not
// grown twice: the label's ink and the text box's font grow as much. A form
// that fits the work area at 96 DPI but not when grown opens full screen.
TEST_F(Win32Forms, OnAScaledScreenTheFormGrowsByTheScaleAndItsTextWithIt) {
    constexpr tk::Size kLargest{1536, 1152};
    constexpr int kRoomForTheFrame = 100;
    const tk::Rect screen = monitorOf(GetDesktopWindow());
    if (screen.width() < kLargest.width + kRoomForTheFrame ||
        screen.height() < kLargest.height + kRoomForTheFrame) {
        SKIP_OR_FAIL_IF(windowsRequired(), "a screen of " << screen.width() << " x "
                                                          << screen.height()
                                                          << " cannot hold the form at 150 %");
    }
    struct Case {
        DWORD dpi;
        tk::Size client;
        bool tallFills;
    };
    const Case cases[] = {
        {96, {1024, 768}, false},
        {120, {1280, 960}, false},
        {144, kLargest, true},
    };
    // Points are 1/72 inch.
    constexpr double kEmAt96 = ScaleProbeForm::kPointSize * 96 / 72;
    const ScreenDpi dpi;
    const std::filesystem::path report =
        std::filesystem::temp_directory_path() / L"skyjump-scaled-form.txt";
    std::optional<ScaledForm> atBase;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
        dpi.set(c.dpi);
        const std::optional<ScaledForm> form = formAtCurrentDpi(report);
        ASSERT_TRUE(form) << "the child process reported nothing";
        const double scale = c.dpi / 96.0;
        EXPECT_EQ(form->client.width, c.client.width);
        EXPECT_EQ(form->client.height, c.client.height);
        EXPECT_EQ(form->fontHeight, -std::lround(kEmAt96 * scale));
        EXPECT_EQ(form->tallFills, c.tallFills);
        ASSERT_FALSE(form->ink.isEmpty()) << "no text drawn in the label";
        if (!atBase) {
            atBase = form;
            continue;
        }
        EXPECT_NEAR(double(form->ink.width) / atBase->ink.width, scale, 0.08);
        EXPECT_NEAR(double(form->ink.height) / atBase->ink.height, scale, 0.12);
    }
}

// The system's font list as the toolkit's text reads it: the machine's
// fonts, named relative to the Fonts folder, and the user's own, by full path.
TEST(Win32SystemFonts, TheSystemsFontFilesAreFoundByFamily) {
    PWSTR folder = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &folder)));
    const std::filesystem::path fonts(folder);
    CoTaskMemFree(folder);
    // Wine lists its bitmap fonts by file name, as Windows lists its own.
    EXPECT_EQ(tk::backend::systemFontFiles(u"MS Sans Serif"),
              std::vector<std::filesystem::path>{fonts / L"sserife.fon"});

    constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    constexpr wchar_t kValue[] = L"Skyjump Test Face & 시험 글꼴 Bold (TrueType)";
    const std::wstring file = L"C:\\글꼴\\test.ttc";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, file.c_str(),
                              DWORD((file.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const auto mine = tk::backend::systemFontFiles(u"시험 글꼴");
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, kValue);
        RegCloseKey(key);
    }
    EXPECT_EQ(mine, std::vector<std::filesystem::path>{file});
    EXPECT_TRUE(tk::backend::systemFontFiles(u"No Such Family").empty());
}

}  // namespace
