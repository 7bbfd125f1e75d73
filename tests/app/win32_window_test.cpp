// The built tomilconv.exe, started as a user starts it and watched from outside through the
// system's window functions: it converts by itself and ends with status 0; a failure leaves it
// open with one message box; two arguments select the placed persons. Also its icon resource.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/choose_export.h"
#include "app/large_tree.h"
#include "app/window_sources.h"
#include "base/utf8_path.h"
#include "output/own_files.h"
#include "testing/family_export.h"
#include "testing/scratch_dir.h"
#include "text/wide_text.h"

namespace tomil {
namespace {

using testing::kFailsAtSecond;
using testing::kLargeTreePersons;
using testing::LargeTreeFailingLast;
using testing::ScratchDir;

constexpr auto kTimeout = std::chrono::seconds(60);

// The family, and Дмитрий, whose x1 of 0 leaves him out where the placed persons are selected.
const std::string kFourPersons =
    testing::FamilyExport("    <p id=\"4\" x1=\"0\"><name>Дмитрий</name></p>\n");

// Waits until condition holds, for at most kTimeout; says whether it came to hold.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return Narrow(name);
}

std::string TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), text.size())));
  return Narrow(text);
}

// The program as it is installed: bin/<name>, the source in data/ beside bin/, and the output
// folder data/temp/ ready.
class RunLayout {
 public:
  RunLayout(std::string_view source, const char* program = "tomilconv.exe") {
    dir_.Write("data/family.xml", source);
    std::filesystem::create_directories(dir_.Path() / "data" / "temp");
    std::filesystem::create_directories(dir_.Path() / "bin");
    program_ = dir_.Path() / "bin" / program;
    std::filesystem::copy_file(TOMIL_WINDOW_PATH, program_);
  }

  const std::filesystem::path& Program() const { return program_; }
  std::string Root() const { return Narrow(dir_.Path().wstring()); }
  bool Written(std::string_view name) const {
    return std::filesystem::exists(dir_.Path() / "data" / "temp" / name);
  }
  std::string Summary() const { return testing::ReadFile(dir_.Path() / "data/temp/family.xml"); }
  std::string Source() const { return Narrow((dir_.Path() / "data" / "family.xml").wstring()); }
  std::filesystem::path OutputDir() const { return dir_.Path() / "data" / "temp"; }
  void WriteSummary(std::string_view bytes) const { dir_.Write("data/temp/family.xml", bytes); }
  // Writes a file of the layout (folders made on the way); its path, as the program is given it.
  std::string Write(std::string_view name, std::string_view bytes) const {
    return Narrow(PathFromUtf8(dir_.Write(name, bytes)).make_preferred().wstring());
  }

 private:
  ScratchDir dir_;
  std::filesystem::path program_;
};

// A started program; ended by force if a test leaves it running.
class Process {
 public:
  Process(const RunLayout& layout, const std::wstring& arguments) {
    std::wstring line = L"\"" + layout.Program().wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring folder = Widen(layout.Root());
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.c_str(), &startup, &info_) != 0;
  }
  ~Process() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, INFINITE);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return started_; }
  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD Thread() const { return info_.dwThreadId; }
  HANDLE Handle() const { return info_.hProcess; }

  // The exit status once the program has ended; fails the test when it does not end in time.
  DWORD ExitStatus() const {
    const auto timeout = std::chrono::milliseconds(kTimeout).count();
    EXPECT_EQ(WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout)), WAIT_OBJECT_0);
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &status);
    return status;
  }

  // The program's visible top-level windows of the given class.
  std::vector<HWND> Windows(const char* windowClass) const {
    struct Search {
      DWORD process;
      std::string windowClass;
      std::vector<HWND> found;
    } search{info_.dwProcessId, windowClass, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner == s.process && IsWindowVisible(window) && ClassOf(window) == s.windowClass) {
            s.found.push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// A control's place in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

TEST(Win32WindowTest, ConvertsByItselfAndEndsWithStatus0) {
  RunLayout layout(kFourPersons);
  Process program(layout, L"data\\family.xml");
  ASSERT_TRUE(program.Started());

  EXPECT_EQ(program.ExitStatus(), 0u);
  for (const char* name : {"1.xml", "2.xml", "3.xml", "4.xml", "family.xml"}) {
    EXPECT_TRUE(layout.Written(name)) << name;
  }
  EXPECT_NE(layout.Summary().find("<r id=\"4\""), std::string::npos);
}

TEST(Win32WindowTest, TwoArgumentsConvertOnlyPersonsPlacedAwayFromZero) {
  RunLayout layout(kFourPersons);
  Process program(layout, L"data\\family.xml placed");
  ASSERT_TRUE(program.Started());

  EXPECT_EQ(program.ExitStatus(), 0u);
  EXPECT_TRUE(layout.Written("1.xml"));
  EXPECT_FALSE(layout.Written("2.xml"));
  EXPECT_TRUE(layout.Written("3.xml"));
  EXPECT_FALSE(layout.Written("4.xml"));
  EXPECT_TRUE(layout.Written("family.xml"));
  EXPECT_EQ(layout.Summary().find("<r id=\"2\""), std::string::npos);
}

// What the report says, from the message box's own controls.
struct Report {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  bool icon = false;
};

Report ReadReport(HWND box) {
  Report report{TextOf(box), {}, {}, false};
  for (HWND child : Children(box)) {
    if (!IsWindowVisible(child)) continue;
    const std::string kind = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (kind == "Button") report.buttons.push_back(TextOf(child));
    if (kind == "Static" && (style & SS_TYPEMASK) == SS_ICON) report.icon = true;
    if (kind == "Static" && (style & SS_TYPEMASK) != SS_ICON) report.text += TextOf(child);
  }
  return report;
}

TEST(Win32WindowTest, FailureIsReportedOnceAndTheWindowStaysOpenUntilClosed) {
  // The title is the program file's name up to its first dot, lower case after its first letter.
  RunLayout layout(kFailsAtSecond, "TomilConv.exe");
  Process program(layout, L"data\\family.xml");
  ASSERT_TRUE(program.Started());

  ASSERT_TRUE(WaitFor([&] { return !program.Windows("#32770").empty(); }));
  const std::vector<HWND> boxes = program.Windows("#32770");
  ASSERT_EQ(boxes.size(), 1u);
  const std::vector<HWND> forms = program.Windows("TForm1");
  ASSERT_EQ(forms.size(), 1u);
  const HWND box = boxes[0];
  const HWND form = forms[0];

  const Report report = ReadReport(box);
  EXPECT_EQ(report.title, "Tomilconv");
  EXPECT_NE(report.text.find("family.xml"), std::string::npos) << report.text;
  EXPECT_EQ(report.buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(report.icon);
  EXPECT_EQ(GetWindow(box, GW_OWNER), form);
  EXPECT_FALSE(IsWindowEnabled(form));
  EXPECT_TRUE(layout.Written("1.xml"));
  EXPECT_FALSE(layout.Written("family.xml"));

  // Answered, the report goes, and the window stays, idle, with Button1 holding the focus again.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  EXPECT_TRUE(IsWindowVisible(form));
  const HWND button1 = GetWindow(form, GW_CHILD);
  EXPECT_TRUE(WaitFor([&] {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    return GetGUIThreadInfo(program.Thread(), &thread) && thread.hwndFocus == button1;
  }));
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(program.Windows("#32770").empty());

  // Closed after a failure, the program ends with status 1.
  PostMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitStatus(), 1u);
}

TEST(Win32WindowTest, WindowAndControlsSitWhereDesignedAndShowTheRun) {
  RunLayout layout(kFailsAtSecond);
  Process program(layout, L"data\\family.xml");
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitFor([&] { return !program.Windows("#32770").empty(); }));
  const HWND form = program.Windows("TForm1").at(0);

  EXPECT_EQ(TextOf(form), "Tomil. XML Converter ");
  RECT outer{};
  GetWindowRect(form, &outer);
  EXPECT_EQ(outer.left, 216);
  EXPECT_EQ(outer.top, 126);
  EXPECT_EQ(outer.right - outer.left, 531);
  EXPECT_EQ(outer.bottom - outer.top, 155);
  // The window's face, where no control covers it, has the system's button colour.
  POINT spot{300, 100};
  ClientToScreen(form, &spot);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, spot.x, spot.y), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(nullptr, screen);

  // In tab order; widths of 0 fit the text (at least the designed width where one is given).
  const std::string root = layout.Root();
  const struct {
    const char* kind;
    std::string text;
    RECT designed;
    bool tabStop;
  } controls[] = {
      {"Button", "Выполнить", {16, 112, 25, 121}, true},
      {"Button", "Закончмить", {352, 112, 361, 121}, true},
      {"Static", "Исходный файл", {16, 16, 118, 32}, false},
      {"Static", "Назначение", {16, 48, 98, 64}, false},
      {"Static", root + "\\data\\temp\\family.xml", {136, 48, 136, 61}, false},
      {"Static", root + "\\data\\family.xml", {136, 16, 136, 29}, false},
      {"Static", "Персона:", {16, 80, 63, 93}, false},
      {"Static", "1", {136, 80, 136, 93}, false},
  };
  const std::vector<HWND> children = Children(form);
  ASSERT_EQ(children.size(), std::size(controls));
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto& expected = controls[i];
    SCOPED_TRACE(expected.text);
    const RECT place = PlaceOf(children[i]);
    EXPECT_EQ(ClassOf(children[i]), expected.kind);
    EXPECT_EQ(TextOf(children[i]), expected.text);
    EXPECT_EQ(place.left, expected.designed.left);
    EXPECT_EQ(place.top, expected.designed.top);
    EXPECT_EQ(place.bottom, expected.designed.bottom);
    EXPECT_GE(place.right, expected.designed.right);
    if (expected.kind == std::string("Button")) {
      EXPECT_EQ(place.right, expected.designed.right);
    }
    const bool tabStop = (GetWindowLongW(children[i], GWL_STYLE) & WS_TABSTOP) != 0;
    EXPECT_EQ(tabStop, expected.tabStop);
  }
  // Labels that show the run are as wide as their text.
  for (const std::size_t shown : {4u, 5u, 7u}) {
    EXPECT_GT(PlaceOf(children[shown]).right, 136 + 2) << TextOf(children[shown]);
  }
}

// Whether the window answers a message within a second, as the system asks before it calls a window
// "Not Responding".
bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

// The form of a started program once its pass converts persons: Label6 shows a position and no
// report is up yet.
HWND FormWhileConverting(const Process& program) {
  HWND form = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<HWND> forms = program.Windows("TForm1");
    if (forms.empty()) return false;
    const std::vector<HWND> controls = Children(forms[0]);
    if (controls.size() < 8 || TextOf(controls[7]).empty()) return false;
    form = forms[0];
    return true;
  }));
  return form;
}

// The output folder holds the earlier summary and only whole person documents, no temporary file.
void ExpectWholeFilesAndTheEarlierSummary(const RunLayout& layout) {
  EXPECT_EQ(layout.Summary(), "earlier summary");
  for (const auto& entry : std::filesystem::directory_iterator(layout.OutputDir())) {
    const std::string name = Narrow(entry.path().filename().wstring());
    // The record of what a stopped pass put in place is tested with the pass.
    if (name == "family.xml" || name == ".tomilconv.lock" || IsRecordName(name)) continue;
    EXPECT_FALSE(name.starts_with(".tomilconv-")) << name;
    EXPECT_TRUE(testing::ReadFile(entry.path()).ends_with("</r>\n")) << name;
  }
}

// While the pass runs, the window answers; keys typed meanwhile are taken by the window, whose
// buttons ignore them, and none is left to answer the report of the failure that ends the pass.
TEST(Win32WindowTest, KeysTypedDuringThePassNeverAnswerTheReport) {
  RunLayout layout(LargeTreeFailingLast());
  Process program(layout, L"data\\family.xml");
  ASSERT_TRUE(program.Started());
  const HWND form = FormWhileConverting(program);
  ASSERT_NE(form, nullptr);

  EXPECT_TRUE(Answers(form));
  const HWND button1 = GetWindow(form, GW_CHILD);
  for (const WPARAM key : {VK_SPACE, VK_RETURN, VK_ESCAPE}) {
    PostMessageW(button1, WM_KEYDOWN, key, 1);
    PostMessageW(button1, WM_KEYUP, key, 0xC0000001);
  }
  ASSERT_TRUE(program.Windows("#32770").empty()) << "the tree is too small to type during its pass";

  ASSERT_TRUE(WaitFor([&] { return !program.Windows("#32770").empty(); }));
  const HWND box = program.Windows("#32770").at(0);
  const Report report = ReadReport(box);
  EXPECT_NE(report.text.find("last"), std::string::npos) << report.text;
  EXPECT_EQ(TextOf(Children(form).at(7)), std::to_string(kLargeTreePersons));
  EXPECT_FALSE(layout.Written("family.xml"));
  EXPECT_TRUE(IsWindow(box));

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  PostMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitStatus(), 1u);
}

// Closing the window while its pass runs stops the pass as Ctrl-C stops the command-line
// program's: the caption says so at once, no report, the earlier summary kept, every file whole,
// and the interrupted status.
TEST(Win32WindowTest, CloseDuringThePassStopsItAndEndsWithStatus130) {
  RunLayout layout(LargeTreeFailingLast());
  layout.WriteSummary("earlier summary");
  Process program(layout, L"data\\family.xml");
  ASSERT_TRUE(program.Started());
  const HWND form = FormWhileConverting(program);
  ASSERT_NE(form, nullptr);

  // Returns once the window has handled the request. The window may be gone a moment later, once
  // the pass has stopped: only a caption read from a window still there tells.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(form, WM_CLOSE, 0, 0, SMTO_NORMAL,
                      static_cast<UINT>(std::chrono::milliseconds(kTimeout).count()), &answer);
  const std::string caption = TextOf(form);
  if (IsWindow(form)) {
    EXPECT_EQ(caption, "Tomil. XML Converter — stopping…");
  }

  EXPECT_EQ(program.ExitStatus(), 130u);
  ExpectWholeFilesAndTheEarlierSummary(layout);
}

// The visible Edit controls in a window, at any depth.
std::vector<HWND> EditsIn(HWND window) {
  std::vector<HWND> edits;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        if (ClassOf(child) == "Edit" && IsWindowVisible(child)) {
          reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&edits));
  return edits;
}

// Started without an argument, the program asks for the export in the system's file chooser.
HWND Chooser(const Process& program) {
  HWND chooser = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    for (HWND dialog : program.Windows("#32770")) {
      if (TextOf(dialog) == ChooseExportTitle()) chooser = dialog;
    }
    return chooser != nullptr;
  }));
  return chooser;
}

TEST(Win32WindowTest, NoArgumentAsksForTheExportAndCancelEndsWithStatus0) {
  RunLayout layout(kFourPersons);
  Process program(layout, L"");
  ASSERT_TRUE(program.Started());
  const HWND chooser = Chooser(program);
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(program.Windows("TForm1").empty());

  PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);

  EXPECT_EQ(program.ExitStatus(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(layout.OutputDir()));
}

TEST(Win32WindowTest, TheChosenExportIsConvertedWhereverItIs) {
  RunLayout layout(kFourPersons);
  Process program(layout, L"");
  ASSERT_TRUE(program.Started());
  const HWND chooser = Chooser(program);
  ASSERT_NE(chooser, nullptr);
  const std::vector<HWND> edits = EditsIn(chooser);
  ASSERT_FALSE(edits.empty());

  SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(layout.Source()).c_str()));
  PostMessageW(chooser, WM_COMMAND, IDOK, 0);

  EXPECT_EQ(program.ExitStatus(), 0u);
  EXPECT_NE(layout.Summary().find("<r id=\"4\""), std::string::npos);
}

// An absolute first argument is the export as it is, not a path below the program's folder.
TEST(Win32WindowTest, AnAbsoluteArgumentIsTheExportAsItIs) {
  RunLayout layout(kFourPersons);
  Process program(layout, L"\"" + Widen(layout.Source()) + L"\"");
  ASSERT_TRUE(program.Started());

  EXPECT_EQ(program.ExitStatus(), 0u);
  EXPECT_NE(layout.Summary().find("<r id=\"4\""), std::string::npos);
}

// Without "temp" beside the export the report says so before the source is opened: the test holds
// the source open with no sharing, so that opening it would be reported instead.
TEST(Win32WindowTest, MissingOutputFolderIsReportedBeforeTheSourceIsOpened) {
  RunLayout layout(kFourPersons);
  std::filesystem::remove(layout.OutputDir());
  const HANDLE held = CreateFileW(Widen(layout.Source()).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Process program(layout, L"data\\family.xml");
  ASSERT_TRUE(program.Started());

  const bool reported = WaitFor([&] { return !program.Windows("#32770").empty(); });
  CloseHandle(held);
  ASSERT_TRUE(reported);
  const std::vector<HWND> boxes = program.Windows("#32770");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(ReadReport(boxes[0]).text, "cannot write into " + layout.Root() +
                                           "\\data\\temp\\: the folder does not exist; "
                                           "create a folder \"temp\" beside the export " +
                                           layout.Source() + " and run again");
  PostMessageW(boxes[0], WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return program.Windows("#32770").empty(); }));
  PostMessageW(program.Windows("TForm1").at(0), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitStatus(), 1u);
}

// Explorer hands every dropped file over as an argument: each is converted whole, in turn.
TEST(Win32WindowTest, ExportsDroppedTogetherAreEachConvertedWhole) {
  RunLayout layout(kFourPersons);
  const std::string second = layout.Write("other/family.xml", kFourPersons);
  std::filesystem::create_directories(layout.OutputDir() / ".." / ".." / "other" / "temp");
  Process program(layout, L"\"" + Widen(layout.Source()) + L"\" \"" + Widen(second) + L"\"");
  ASSERT_TRUE(program.Started());

  EXPECT_EQ(program.ExitStatus(), 0u);
  for (const char* name : {"1.xml", "2.xml", "3.xml", "4.xml", "family.xml"}) {
    EXPECT_TRUE(layout.Written(name)) << name;
    EXPECT_TRUE(std::filesystem::exists(layout.OutputDir() / ".." / ".." / "other" / "temp" / name))
        << name;
  }
}

// The window's tooltip, shown or not (until the mouse hovers it is hidden); none: nullptr.
HWND TooltipOf(HWND form) {
  for (HWND tip = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); tip != nullptr;
       tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) {
    if (GetWindow(tip, GW_OWNER) == form) return tip;
  }
  return nullptr;
}

// The tooltip's text over control. The message carries pointers, which the system does not carry
// over to another process: they point into memory of the program's own, written and read here.
std::string TooltipText(const Process& program, HWND tip, HWND form, HWND control) {
  struct Block {
    TTTOOLINFOW tool;
    wchar_t text[1024];
  };
  auto* remote = static_cast<Block*>(VirtualAllocEx(program.Handle(), nullptr, sizeof(Block),
                                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote == nullptr) return "(no memory in the program)";
  auto local = std::make_unique<Block>();
  local->tool.cbSize = TTTOOLINFOW_V2_SIZE;
  local->tool.hwnd = form;
  local->tool.uId = reinterpret_cast<UINT_PTR>(control);
  local->tool.lpszText = remote->text;
  WriteProcessMemory(program.Handle(), remote, local.get(), sizeof(Block), nullptr);
  SendMessageW(tip, TTM_GETTEXTW, std::size(local->text), reinterpret_cast<LPARAM>(&remote->tool));
  ReadProcessMemory(program.Handle(), remote, local.get(), sizeof(Block), nullptr);
  VirtualFreeEx(program.Handle(), remote, 0, MEM_RELEASE);
  local->text[std::size(local->text) - 1] = L'\0';
  return Narrow(local->text);
}

// A path wider than the window loses folders in its middle, not its file name, and the label ends
// within the window; a tooltip of the window's own shows the whole path.
TEST(Win32WindowTest, LongPathsAreShortenedInTheMiddleKeepingTheFileName) {
  RunLayout layout(kFailsAtSecond);
  const std::string folder = "data\\" + std::string(40, 'x') + "\\Семейный архив Ивановых";
  const std::string source = layout.Write(folder + "\\родословная.xml", kFailsAtSecond);
  std::filesystem::create_directories(PathFromUtf8(layout.Root() + "\\" + folder + "\\temp"));
  Process program(layout, L"\"" + Widen(source) + L"\"");
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitFor([&] { return !program.Windows("#32770").empty(); }));
  const HWND form = program.Windows("TForm1").at(0);
  const std::vector<HWND> children = Children(form);
  ASSERT_EQ(children.size(), 8u);

  RECT client{};
  GetClientRect(form, &client);
  const HWND tip = TooltipOf(form);
  ASSERT_NE(tip, nullptr);
  const std::string summary = source.substr(0, source.rfind('\\')) + "\\temp\\родословная.xml";
  for (const auto& [label, path] :
       {std::pair{children[4], summary}, std::pair{children[5], source}}) {
    const std::string text = TextOf(label);
    SCOPED_TRACE(text);
    EXPECT_EQ(TooltipText(program, tip, form, label), path);
    EXPECT_TRUE(text.ends_with("\\родословная.xml"));
    EXPECT_NE(text.find("..."), std::string::npos);
    EXPECT_TRUE(text.starts_with(layout.Root().substr(0, 3)));
    EXPECT_LE(PlaceOf(label).right, client.right);
  }
}

TEST(Win32ResourcesTest, TheWindowProgramCarriesItsIcon) {
  HMODULE program =
      LoadLibraryExW(Widen(TOMIL_WINDOW_PATH).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr);  // group
  const HICON icon = static_cast<HICON>(
      LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) DestroyIcon(icon);
  FreeLibrary(program);
}

}  // namespace
}  // namespace tomil
