#include "app/main_window_win32.h"

// After windows.h, which they need.
#include <commctrl.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "app/program_title.h"
#include "app/resources/resource_ids.h"
#include "base/translation.h"
#include "text/wide_text.h"

namespace tomil {
namespace {

constexpr wchar_t kClassName[] = L"TForm1";

// Designed at 96 pixels per inch; the size is the outer one, frame included.
constexpr RECT kOuterPlace{216, 126, 216 + 531, 126 + 155};

constexpr int kWindowFontPixels = 11;
constexpr int kCaptionFontPixels = 13;
constexpr int kTextHeight = 13;
// What a path keeps clear of the window's right edge: the labels' margin on the left.
constexpr int kPathMargin = 16;

// Ids of the controls, clear of IDOK and IDCANCEL, which the dialog keys send.
enum ControlId : int {
  kButton1 = 101,
  kButton2,
  kLabel1 = 201,
  kLabel2,
  kLabel3,
  kLabel4,
  kLabel5,
  kLabel6,
};

// Posted at every activation, so that FormActivate runs once the window is up rather than in the
// middle of being shown.
constexpr UINT kFormActivate = WM_APP + 1;
// Posted by the pass's thread: news for WindowRun::TakePassNews.
constexpr UINT kPassNews = WM_APP + 2;

RECT Place(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

HFONT WindowFont(int pixels) {
  // The designed face where the system has it, otherwise its closest sans-serif face; the
  // captions are Russian, so the face is asked for with its Cyrillic letters.
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

// The width text takes in the control's font.
int TextWidth(HWND control, const std::wstring& text) {
  HDC context = GetDC(control);
  const HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(context, previous);
  ReleaseDC(control, context);
  return size.cx;
}

// The width the control's text takes in the control's font.
int TextWidth(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return TextWidth(control, text);
}

// PathCompactPathExW of path kept to characters at most (the null character not counted).
std::wstring CompactPath(const std::wstring& path, std::size_t characters) {
  std::wstring compact(characters + 1, L'\0');
  if (!PathCompactPathExW(compact.data(), path.c_str(), static_cast<UINT>(characters + 1), 0)) {
    return path.substr(0, characters);
  }
  compact.resize(wcslen(compact.c_str()));
  return compact;
}

// The longest form of path that PathCompactPathExW shortens in the middle ("..." in place of
// folders, the file name kept) that fits room pixels in the label's font. The function counts
// characters, so the count that fits is searched for.
std::wstring FittingPath(HWND label, const std::wstring& whole, int room) {
  if (TextWidth(label, whole) <= room) return whole;
  // The function takes paths of MAX_PATH characters at most: a longer one loses its middle first.
  constexpr std::size_t kKept = (MAX_PATH - 8) / 2;
  const std::wstring path = whole.size() < MAX_PATH ? whole
                                                    : whole.substr(0, kKept) + L"\\...\\" +
                                                          whole.substr(whole.size() - kKept);
  // The function keeps at most a path's length of characters.
  std::size_t low = 4;
  std::size_t high = std::min<std::size_t>(path.size(), MAX_PATH - 1);
  std::wstring fitting = CompactPath(path, low);
  while (low <= high) {
    const std::size_t middle = low + (high - low) / 2;
    std::wstring compact = CompactPath(path, middle);
    if (TextWidth(label, compact) <= room) {
      fitting = std::move(compact);
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return fitting;
}

void Resize(HWND control, int width, int height) {
  SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The designed sizes fit the captions in the designed face; a wider stand-in face widens a label
// rather than cut its caption.
void FitCaption(HWND label, int width, int height) {
  Resize(label, std::max(width, TextWidth(label)), height);
}

// Labels that show run data keep their place and grow or shrink with their text.
void ShowText(HWND label, const std::wstring& text) {
  SetWindowTextW(label, text.c_str());
  Resize(label, TextWidth(label), kTextHeight);
}

void ShowText(HWND label, const std::string& text) { ShowText(label, Widen(text)); }

// A tooltip for the control, in its own text; the control is the tool's id.
TTTOOLINFOW ToolFor(HWND owner, HWND control, wchar_t* text) {
  TTTOOLINFOW tool{};
  // The size the oldest controls library takes as well as the newest.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text;
  return tool;
}

// A control's place in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Paints what is invalid in the window and its controls now, without waiting for the message loop.
void PaintNow(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The program file's path as the system reports it, for the title; empty when it cannot.
std::string ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) return {};
    if (size < path.size()) {
      path.resize(size);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

ATOM RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = procedure;
  form.hInstance = instance;
  form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_WINDOW_ICON));
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_WINDOW_ICON),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kClassName;
  return RegisterClassExW(&form);
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, WindowStart start)
    : instance_(instance),
      window_font_(WindowFont(kWindowFontPixels)),
      caption_font_(WindowFont(kCaptionFontPixels)),
      run_(std::move(start), *this) {
  // The taskbar button's interface is a COM object of the window's thread.
  com_started_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarButtonCreated");
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  [[maybe_unused]] static const ATOM registered = RegisterFormClass(instance, &TForm1::WindowProc);
  // The controls are made in WM_CREATE, which stores form_ first.
  CreateWindowExW(0, kClassName, Widen(std::string(kWindowCaption)).c_str(), WS_OVERLAPPEDWINDOW,
                  kOuterPlace.left, kOuterPlace.top, kOuterPlace.right - kOuterPlace.left,
                  kOuterPlace.bottom - kOuterPlace.top, nullptr, nullptr, instance, this);
}

TForm1::~TForm1() {
  // The pass's thread must be gone before the window it tells.
  window_thread.AssertHeld();
  run_.StopPass();
  if (form_ != nullptr) DestroyWindow(form_);
  if (taskbar_ != nullptr) taskbar_->Release();
  if (com_started_) CoUninitialize();
  DeleteObject(window_font_);
  DeleteObject(caption_font_);
}

HWND TForm1::MakeControl(const wchar_t* kind, DWORD style, int id, const RECT& place,
                         const char* text, HFONT font) {
  HWND control =
      CreateWindowExW(0, kind, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
                      place.top, place.right - place.left, place.bottom - place.top, form_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void TForm1::CreateControls() {
  // Made in tab order: Button1 first, then Button2; the labels take no focus.
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  Button1 =
      MakeControl(L"BUTTON", button, kButton1, Place(16, 112, 9, 9), "Выполнить", window_font_);
  Button2 =
      MakeControl(L"BUTTON", button, kButton2, Place(352, 112, 9, 9), "Закончмить", window_font_);
  // Paths may hold "&", which must show as it is.
  const DWORD label = SS_LEFT | SS_NOPREFIX;
  Label1 = MakeControl(L"STATIC", label, kLabel1, Place(16, 16, 102, 16), "Исходный файл",
                       caption_font_);
  Label2 =
      MakeControl(L"STATIC", label, kLabel2, Place(16, 48, 82, 16), "Назначение", caption_font_);
  FitCaption(Label1, 102, 16);
  FitCaption(Label2, 82, 16);
  // The paths' labels take the mouse (SS_NOTIFY), so that their tooltips see it.
  const DWORD path = label | SS_NOTIFY;
  Label3 = MakeControl(L"STATIC", path, kLabel3, Place(136, 48, 0, kTextHeight), "", window_font_);
  Label4 = MakeControl(L"STATIC", path, kLabel4, Place(136, 16, 0, kTextHeight), "", window_font_);
  Label5 = MakeControl(L"STATIC", label, kLabel5, Place(16, 80, 47, kTextHeight),
                       "Персона:", window_font_);
  FitCaption(Label5, 47, kTextHeight);
  Label6 = MakeControl(L"STATIC", label, kLabel6, Place(136, 80, 0, kTextHeight), "", window_font_);
  MakeTooltip();
}

// Without the tooltip, which the system may fail to make, the labels show what they have room for.
void TForm1::MakeTooltip() {
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, form_, nullptr, instance_, nullptr);
  if (tooltip_ == nullptr) return;
  wchar_t none[] = L"";
  for (HWND label : {Label4, Label3}) {
    TTTOOLINFOW tool = ToolFor(form_, label, none);
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Paths are long: the tip breaks them over lines no wider than the screen's half.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
}

// As much of the path as fits between the label's left and the window's right edge, the whole path
// in the label's tooltip.
void TForm1::ShowPath(HWND label, const std::wstring& path) {
  RECT client{};
  GetClientRect(form_, &client);
  const int room = client.right - PlaceOf(label).left - kPathMargin;
  ShowText(label, FittingPath(label, path, room));
  if (tooltip_ == nullptr) return;
  std::wstring text = path;
  TTTOOLINFOW tool = ToolFor(form_, label, text.data());
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The system may have no taskbar (Wine without its desktop's), or a stub of its interface: then
// nothing shows the progress, and nothing else changes.
void TForm1::ConnectTaskbar() {
  if (taskbar_ == nullptr) {
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar))) ||
        taskbar == nullptr) {
      return;
    }
    if (FAILED(taskbar->HrInit())) {
      taskbar->Release();
      return;
    }
    taskbar_ = taskbar;
  }
  ShowTaskbarProgress();
}

void TForm1::ShowTaskbarProgress() {
  if (taskbar_ == nullptr || progress_.total == 0) return;
  taskbar_->SetProgressState(form_, progress_.failed ? TBPF_ERROR : TBPF_NORMAL);
  taskbar_->SetProgressValue(form_, progress_.done, progress_.total);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->form_ = window;
    form->news_target_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

// The system calls a window's procedure on the thread that made the window.
LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  window_thread.AssertHeld();
  if (taskbar_created_ != 0 && message == taskbar_created_) {
    ConnectTaskbar();
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case WM_SIZE:
      // The paths take the room the window has now.
      if (!source_path_.empty() || !summary_path_.empty()) {
        ShowPath(Label4, source_path_);
        ShowPath(Label3, summary_path_);
      }
      return 0;
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case kFormActivate:
      run_.FormActivate();
      return 0;
    case kPassNews:
      run_.TakePassNews();
      return 0;
    case WM_CLOSE:
      // While the pass runs, a close request stops it, which the caption says; the window closes
      // once it has stopped.
      if (run_.CloseRequested()) {
        DestroyWindow(form_);
      } else {
        ShowStopping();
      }
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButton1) run_.Button1Click();
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButton2) run_.Button2Click();
      return 0;
    case WM_SETCURSOR:
      // The busy cursor holds over the whole window, controls included, until the pass is done.
      if (!busy_) break;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(run_.ExitStatus());
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(form_, GWLP_USERDATA, 0);
      form_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(form_, message, wParam, lParam);
}

// A plain window gives the focus to itself when activated; like a dialog, this one gives it back
// to the control that had it, Button1 after the first activation.
void TForm1::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(form_, focus)) last_focus_ = focus;
    return;
  }
  if (IsIconic(form_)) return;
  SetFocus(last_focus_ != nullptr ? last_focus_ : form_);
  PostMessageW(form_, kFormActivate, 0, 0);
}

void TForm1::ShowStopping() {
  // TRANSLATORS: %s is the window's caption, which ends in a blank.
  SetWindowTextW(form_,
                 Widen(Format(Translate("%s— stopping…"), std::string(kWindowCaption))).c_str());
}

void TForm1::ShowPaths(const std::string& source, const std::string& summary) {
  source_path_ = Widen(source);
  summary_path_ = Widen(summary);
  ShowPath(Label4, source_path_);
  ShowPath(Label3, summary_path_);
  ShowText(Label6, std::string());
  RedrawWindow(form_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm1::ShowPosition(std::size_t position) {
  ShowText(Label6, std::to_string(position));
  // A shorter text leaves part of the old one on the window behind the label: both are painted.
  InvalidateRect(Label6, nullptr, TRUE);
  PaintNow(form_);
}

void TForm1::ShowProgress(const RunProgress& progress) {
  progress_ = progress;
  ShowTaskbarProgress();
}

void TForm1::SetBusyCursor(bool busy) {
  busy_ = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

// A click reaches the window as the button's notification; pressing a button from code sends
// the same one, so the handler runs before this returns.
void TForm1::PressButton1() {
  SetFocus(Button1);
  SendMessageW(form_, WM_COMMAND, MAKEWPARAM(kButton1, BN_CLICKED),
               reinterpret_cast<LPARAM>(Button1));
}

void TForm1::PressButton2() {
  SendMessageW(form_, WM_COMMAND, MAKEWPARAM(kButton2, BN_CLICKED),
               reinterpret_cast<LPARAM>(Button2));
}

void TForm1::Close() { DestroyWindow(form_); }

void TForm1::ReportFailure(const std::string& message) {
  MessageBoxW(form_, Widen(message).c_str(), Widen(ProgramTitle(ModuleFileName())).c_str(),
              MB_OK | MB_ICONERROR);
}

// Handled as the message loop would, while WindowRun still counts the pass as running, so that the
// buttons ignore it: the report that follows must be read, not answered by a key typed before it.
void TForm1::TakePendingInput() {
  MSG message{};
  const UINT ranges[][2] = {{WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}};
  for (const auto& range : ranges) {
    while (PeekMessageW(&message, nullptr, range[0], range[1], PM_REMOVE)) {
      if (IsDialogMessageW(form_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void TForm1::WakeWindowThread() { PostMessageW(news_target_, kPassNews, 0, 0); }

int RunWindow(TForm1& form, int show) {
  HWND window = form.Handle();
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab moves between the buttons, as in a dialog.
    if (IsWindow(window) && IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace tomil
