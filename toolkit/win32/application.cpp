#include "toolkit/application.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "toolkit/paths.h"
#include "toolkit/typeface.h"
#include "toolkit/win32/font_file.h"
#include "toolkit/win32/gui.h"
#include "toolkit/win32/sound_system.h"

namespace tk {

namespace {

Application* gInstance = nullptr;

// Korean gothic families a Windows system may have, best first: Malgun
// Gothic comes with every recent Windows, NanumGothic with fonts-nanum.
const std::vector<Text> kInstalledGothics = {u"Malgun Gothic", u"NanumGothic"};

constexpr int kBoldWeight = FW_BOLD;

int CALLBACK noteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Whether the system (or this program, through its registered files) has a
// family of that name.
bool hasFamily(const Text& family) {
    if (family.empty() || family.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    std::copy(family.begin(), family.end(), query.lfFaceName);
    const HDC screen = GetDC(nullptr);
    bool found = false;
    EnumFontFamiliesExW(screen, &query, noteFamily, LPARAM(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

std::vector<std::uint8_t> readWholeFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<std::uint8_t> bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30)) {
        bytes.resize(std::size_t(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) ||
            read != bytes.size()) {
            bytes.clear();
        }
    }
    CloseHandle(file);
    return bytes;
}

LRESULT CALLBACK messageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case win32::kTickMessage:
            win32::deliverTick(std::uint64_t(lParam));
            return 0;
        case win32::kShowMessageMessage:
            win32::showPostedMessage(reinterpret_cast<win32::PendingMessage*>(lParam));
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The dialog manager handles Tab, Enter and Space in forms with text boxes and buttons.
bool isDialogMessage(MSG& msg) {
    if (!msg.hwnd) return false;
    const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    return root && GetPropW(root, win32::kDialogKeysProperty) && IsDialogMessageW(root, &msg);
}

void dispatch(MSG& msg) {
    if (isDialogMessage(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace

Application::Application(int& /*argc*/, char** /*argv*/) : native_(std::make_unique<Native>()) {
    // The system's controls in their current look (the manifest asks for version 6).
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    win32::registerWindowClass(win32::kMessageClass, messageProc, 0);
    native_->messages = CreateWindowExW(0, win32::kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    gInstance = this;
}

Application::~Application() {
    native_->collectRemains();
    if (native_->messages) DestroyWindow(native_->messages);
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::instance() { return gInstance; }

std::vector<Text> Application::arguments() const {
    std::vector<Text> out;
    int count = 0;
    LPWSTR* all = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!all) return out;
    for (int i = 1; i < count; ++i) {
        const std::wstring_view argument(all[i]);
        out.emplace_back(argument.begin(), argument.end());
    }
    LocalFree(all);
    return out;
}

Text Application::appFolder() const {
    // The path may be longer than MAX_PATH: grow until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return appFolderFromNative(std::filesystem::path(path).parent_path());
}

int Application::exec() {
    native_->running = true;
    int status = 0;
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            status = int(msg.wParam);
            break;
        }
        if (got < 0) break;
        dispatch(msg);
        // Back at the top of the loop no handler of an unloaded form runs any more.
        native_->collectRemains();
    }
    native_->running = false;
    native_->collectRemains();
    return status;
}

void Application::doEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // For the loop that waits for it.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        dispatch(msg);
    }
}

void Application::endProgram() {
    std::fflush(nullptr);
    // An open tune would make the process end with a crash, not status 0.
    stopAllSound();
    ExitProcess(0);
}

std::vector<Text> Application::registerFont(const Text& programPath) {
    const std::wstring path = nativePathFromProgram(programPath).wstring();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    const auto info = win32::readFontFileInfo(readWholeFile(path));
    if (!info) return {};
    if (AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) == 0) return {};
    // The system's controls draw with the registered font, the toolkit's
    // own texts with the same file.
    fonts().addFile(path);
    // A file of one weight (a bold face under a family that is also
    // installed in regular) is meant in that weight.
    for (const Text& family : info->families) native_->registeredWeights[family] = info->weight;
    return info->families;
}

std::vector<Text> Application::installedGothics() const { return kInstalledGothics; }

void Application::setDefaultFont(const Font& font) { native_->defaultFont = font; }

Font Application::defaultFont() const { return native_->defaultFont; }

void Application::setFaceRule(const Text& face, const FaceRule& rule) {
    native_->faceRules[face] = rule;
}

const Application::FaceRule* Application::faceRule(const Text& face) const {
    auto it = native_->faceRules.find(face);
    return it == native_->faceRules.end() ? nullptr : &it->second;
}

void Application::formLoaded(Form*) { ++native_->loadedForms; }

void Application::formUnloaded(Form*) {
    if (native_->loadedForms > 0) --native_->loadedForms;
    if (native_->loadedForms == 0 && native_->running) PostQuitMessage(0);
}

int Application::loadedFormCount() const { return native_->loadedForms; }

namespace win32 {

HFONT createFont(const Font& font, double pixelSize) {
    Text family = font.face;
    int weight = font.bold ? kBoldWeight : FW_NORMAL;
    Application* app = Application::instance();
    if (const Application::FaceRule* rule = app ? app->faceRule(font.face) : nullptr) {
        auto pick = [](const std::vector<Text>& list) -> Text {
            for (const Text& name : list) {
                if (hasFamily(name)) return name;
            }
            return {};
        };
        // The designed face where the system has it (Korean Windows), else
        // the registered files, else an installed Korean gothic.
        if (!hasFamily(font.face)) {
            family = pick(rule->families);
            if (!family.empty()) {
                const auto& weights = app->native().registeredWeights;
                auto it = weights.find(family);
                if (it != weights.end()) weight = std::max(weight, it->second);
            } else {
                family = pick(rule->fallbacks);
                if (!family.empty() && rule->boldFallback) weight = kBoldWeight;
                if (family.empty()) family = font.face;
            }
        }
    }
    // Negative: the size of the characters (the em), not of the cell.
    const int height = -int(std::lround(pixelSize));
    // The Hangul character set makes the font mapper choose a face with
    // Hangul when the named one lacks it, so Korean never shows as boxes.
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       wide(family.substr(0, LF_FACESIZE - 1)));
}

}  // namespace win32

}  // namespace tk
