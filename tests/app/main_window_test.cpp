// The window drives a real pass on the offscreen platform: what it shows, when it closes, and how a
// failed pass is reported and left behind.

#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/choose_export.h"
#include "app/export_chooser.h"
#include "app/large_tree.h"
#include "app/program_title.h"
#include "app/window_sources.h"
#include "app/window_title.h"
#include "base/errors.h"
#include "base/thread_role.h"
#include "base/translation.h"
#include "base/utf8_path.h"
#include "output/own_files.h"
#include "testing/scratch_dir.h"
#include "testing/waiting_fifo.h"

namespace tomil {
namespace {

using testing::kFailsAtSecond;
using testing::kLargeTreePersons;
using testing::kThreePersons;
using testing::LargeTreeFailingLast;
using testing::ScratchDir;

constexpr int kTimeoutMs = 20000;

// One application for the whole test program. It is made only when tests run, so that listing
// them needs no display. Closing a window must not end it: the tests look at the window after.
// The tests run on the thread that made it, which plays the window's thread, as the program's
// main does.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    application_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setQuitOnLastWindowClosed(false);
    window_thread_.emplace(window_thread);
  }
  void TearDown() override {
    window_thread_.reset();
    application_.reset();
  }

 private:
  int argc_ = 1;
  char name_[19] = "tomil_window_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
  std::optional<ThreadRoleScope> window_thread_;
};

[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// The program as it is installed: bin/tomilconv, the source in data/ beside bin/, and the output
// folder data/temp/ ready.
class RunLayout {
 public:
  explicit RunLayout(std::string_view source) {
    dir_.Write("data/family.xml", source);
    std::filesystem::create_directories(dir_.Path() / "data" / "temp");
  }

  WindowStart Run(std::vector<std::string> arguments = {"data/family.xml"}) const {
    const std::string program = dir_.File("bin/tomilconv");
    return WindowStart{[program] { return program; }, std::move(arguments)};
  }

  void ReplaceSource(std::string_view source) const { dir_.Write("data/family.xml", source); }
  void WriteOutput(std::string_view name, std::string_view bytes) const {
    dir_.Write("data/temp/" + std::string(name), bytes);
  }
  std::string Output(std::string_view name) const {
    return testing::ReadFile(dir_.Path() / "data" / "temp" / name);
  }
  std::filesystem::path OutputDir() const { return dir_.Path() / "data" / "temp"; }
  std::string Source() const { return dir_.File("data/family.xml"); }
  std::string Summary() const { return dir_.File("data/temp/family.xml"); }
  bool Written(std::string_view name) const {
    return std::filesystem::exists(dir_.Path() / "data" / "temp" / name);
  }

 private:
  ScratchDir dir_;
};

// Records, instead of showing them, the failure reports and what the pass saw of the window.
class RecordingForm : public TForm1 {
 public:
  using TForm1::TForm1;

  struct Report {
    std::string message;
    bool busy_cursor;
  };

  void ShowPosition(std::size_t position) override {
    TForm1::ShowPosition(position);
    ++persons_started;
    focus_during_pass = QApplication::focusWidget();
  }

  std::vector<Report> reports;
  int persons_started = 0;
  QWidget* focus_during_pass = nullptr;

 protected:
  void ReportFailure(const std::string& message) override {
    reports.push_back({message, QApplication::overrideCursor() != nullptr});
  }
};

// The texts Label6 had whenever it was painted. The window's thread may take several positions from
// the pass at once, so a position shows up here only when the label was repainted at once.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QLabel* label) : label_(label) { label->installEventFilter(this); }
  std::vector<QString> texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint && !label_->text().isEmpty()) {
      texts.push_back(label_->text());
    }
    return false;
  }

 private:
  QLabel* label_;
};

template <typename Control>
Control* Find(const QWidget& form, const char* name) {
  auto* control = form.findChild<Control*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

QLabel* Label(const QWidget& form, const char* name) { return Find<QLabel>(form, name); }
QPushButton* Button(const QWidget& form, const char* name) { return Find<QPushButton>(form, name); }

void Start(QWidget& form) {
  form.show();
  form.activateWindow();
}

bool WaitClosed(const QWidget& form) {
  return QTest::qWaitFor([&] { return !form.isVisible(); }, kTimeoutMs);
}

bool WaitReports(const RecordingForm& form, std::size_t count) {
  return QTest::qWaitFor([&] { return form.reports.size() >= count; }, kTimeoutMs);
}

// Brings another window to the front and then returns to the form, as a user switching programs.
void ReturnToWindow(QWidget& form) {
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

TEST(MainWindowTest, ThreePersonsAreShownInTurnAndTheWindowClosesWhenDone) {
  RunLayout layout(kThreePersons);
  RecordingForm form(layout.Run());
  PaintLog label6(Label(form, "Label6"));

  Start(form);

  ASSERT_TRUE(WaitClosed(form));
  EXPECT_EQ(label6.texts, (std::vector<QString>{"0", "1", "2"}));
  EXPECT_EQ(Label(form, "Label6")->text(), "2");
  EXPECT_EQ(Label(form, "Label4")->text(), QString::fromStdString(layout.Source()));
  EXPECT_EQ(Label(form, "Label3")->text(), QString::fromStdString(layout.Summary()));
  EXPECT_TRUE(form.reports.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  for (const char* name : {"1.xml", "2.xml", "3.xml", "family.xml"}) {
    EXPECT_TRUE(layout.Written(name)) << name;
  }
}

TEST(MainWindowTest, TwoArgumentsConvertOnlyPlacedPersonsButShowEveryPosition) {
  RunLayout layout(kThreePersons);
  RecordingForm form(layout.Run({"data/family.xml", "placed"}));
  PaintLog label6(Label(form, "Label6"));

  Start(form);

  ASSERT_TRUE(WaitClosed(form));
  EXPECT_EQ(label6.texts, (std::vector<QString>{"0", "1", "2"}));
  EXPECT_TRUE(layout.Written("1.xml"));
  EXPECT_FALSE(layout.Written("2.xml"));
  EXPECT_TRUE(layout.Written("3.xml"));
  EXPECT_TRUE(layout.Written("family.xml"));
}

TEST(MainWindowTest, NoSourcePathClosesTheWindowAtOnce) {
  // A program path without a folder and no argument leave nothing to convert.
  RecordingForm form(WindowStart{[] { return std::string("tomilconv"); }, {}});

  Start(form);

  ASSERT_TRUE(WaitClosed(form));
  EXPECT_TRUE(form.reports.empty());
  EXPECT_EQ(form.persons_started, 0);
  EXPECT_TRUE(Label(form, "Label4")->text().isEmpty());
}

TEST(MainWindowTest, FailedPassIsReportedOnceAndLeavesTheWindowIdle) {
  RunLayout layout(kFailsAtSecond);
  RecordingForm form(layout.Run());

  Start(form);

  ASSERT_TRUE(WaitReports(form, 1));
  ASSERT_EQ(form.reports.size(), 1u);
  EXPECT_NE(form.reports[0].message.find("family.xml"), std::string::npos)
      << form.reports[0].message;
  EXPECT_FALSE(form.reports[0].busy_cursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Label(form, "Label6")->text(), "1");
  EXPECT_EQ(Label(form, "Label4")->text(), QString::fromStdString(layout.Source()));
  EXPECT_EQ(Label(form, "Label3")->text(), QString::fromStdString(layout.Summary()));
  EXPECT_TRUE(layout.Written("1.xml"));
  EXPECT_FALSE(layout.Written("family.xml"));

  ReturnToWindow(form);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.reports.size(), 1u);
  EXPECT_EQ(form.persons_started, 2);
  EXPECT_TRUE(form.isVisible());
}

TEST(MainWindowTest, Button1RunsAFreshPassAfterAFailure) {
  RunLayout layout(kFailsAtSecond);
  RecordingForm form(layout.Run());
  Start(form);
  ASSERT_TRUE(WaitReports(form, 1));

  // The source is read again, so the repaired file is what the second pass converts.
  layout.ReplaceSource(kThreePersons);
  Button(form, "Button1")->click();

  ASSERT_TRUE(WaitClosed(form));
  EXPECT_EQ(form.reports.size(), 1u);
  EXPECT_EQ(form.persons_started, 2 + 3);
  EXPECT_EQ(Label(form, "Label6")->text(), "2");
  for (const char* name : {"2.xml", "3.xml", "family.xml"}) {
    EXPECT_TRUE(layout.Written(name)) << name;
  }
}

TEST(MainWindowTest, Button1RunsTheFailingPassAgainAndReportsAgain) {
  RunLayout layout(kFailsAtSecond);
  RecordingForm form(layout.Run());
  Start(form);
  ASSERT_TRUE(WaitReports(form, 1));

  Button(form, "Button1")->click();

  ASSERT_TRUE(WaitReports(form, 2));
  ASSERT_EQ(form.reports.size(), 2u);
  EXPECT_EQ(form.reports[1].message, form.reports[0].message);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form.isVisible());
}

TEST(MainWindowTest, ProgramPathFailureIsReportedAndNoPassRuns) {
  RecordingForm form(WindowStart{[]() -> std::string { throw Error("no program path"); }, {}});

  Start(form);

  ASSERT_TRUE(WaitReports(form, 1));
  EXPECT_EQ(form.reports[0].message, "no program path");
  EXPECT_EQ(form.persons_started, 0);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(Label(form, "Label4")->text().isEmpty());
}

// The report is in the user's language, as the program starts its translation: Russian in a
// Russian locale, English once the locale is "C" again.
TEST(MainWindowTest, FailureIsReportedInTheUsersLanguage) {
  ASSERT_NE(std::setlocale(LC_MESSAGES, "ru_RU.UTF-8"), nullptr)
      << "the locale ru_RU.UTF-8 is missing: scripts/install-deps makes it";
  ::unsetenv("LANGUAGE");
  ::unsetenv("LC_ALL");
  ::setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
  StartTranslation(TOMIL_BINARY_DIR "/share/locale");
  const auto no_memory = []() -> std::string { throw std::bad_alloc(); };
  RecordingForm russian(WindowStart{no_memory, {}});
  Start(russian);
  ASSERT_TRUE(WaitReports(russian, 1));
  EXPECT_EQ(russian.reports[0].message, "недостаточно памяти");

  ::unsetenv("LC_MESSAGES");
  std::setlocale(LC_MESSAGES, "C");
  RecordingForm english(WindowStart{no_memory, {}});
  Start(english);
  ASSERT_TRUE(WaitReports(english, 1));
  EXPECT_EQ(english.reports[0].message, "out of memory");
}

// Without "temp" beside the export the report says so at once, in the user's language, naming the
// folder: the source is a FIFO whose opening would go on to an empty file, so a report of anything
// but the folder would show that the source was opened.
TEST(MainWindowTest, MissingOutputFolderIsReportedInTheUsersLanguageWithoutOpeningTheSource) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "data");
  const testing::WaitingFifo source(dir.Path() / "data" / "family.xml");
  ASSERT_TRUE(source.Made());
  ASSERT_NE(std::setlocale(LC_MESSAGES, "ru_RU.UTF-8"), nullptr);
  ::unsetenv("LANGUAGE");
  ::unsetenv("LC_ALL");
  ::setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
  StartTranslation(TOMIL_BINARY_DIR "/share/locale");
  const std::string program = dir.File("bin/tomilconv");
  RecordingForm form(WindowStart{[program] { return program; }, {"data/family.xml"}});

  Start(form);
  const bool reported = WaitReports(form, 1);
  ::unsetenv("LC_MESSAGES");
  std::setlocale(LC_MESSAGES, "C");

  ASSERT_TRUE(reported);
  EXPECT_EQ(form.reports[0].message, "не удалось записать в " + dir.File("data/temp/") +
                                         ": папка не существует; создайте папку «temp» рядом с "
                                         "выгрузкой " +
                                         dir.File("data/family.xml") + " и запустите снова");
  EXPECT_EQ(form.persons_started, 0);
  EXPECT_TRUE(form.isVisible());
}

// Two exports handed over at once (as dropped on the program): every person of each is converted,
// and the window closes after the second.
TEST(MainWindowTest, TwoExportsDroppedTogetherAreEachConvertedWhole) {
  RunLayout first(kThreePersons);
  RunLayout second(kThreePersons);
  RecordingForm form(first.Run({first.Source(), second.Source()}));

  Start(form);

  ASSERT_TRUE(WaitClosed(form));
  EXPECT_TRUE(form.reports.empty());
  EXPECT_EQ(form.persons_started, 3 + 3);
  EXPECT_EQ(Label(form, "Label4")->text(), QString::fromStdString(second.Source()));
  for (const RunLayout* layout : {&first, &second}) {
    for (const char* name : {"1.xml", "2.xml", "3.xml", "family.xml"}) {
      EXPECT_TRUE(layout->Written(name)) << name;
    }
  }
  EXPECT_EQ(form.ExitStatus(), 0);
}

// A path longer than the window is wide loses the middle of its folders, not its file name, and
// stays within the window; the whole path is the label's tooltip, and a wider window shows more.
TEST(MainWindowTest, LongPathsAreShortenedInTheMiddleKeepingTheFileName) {
  ScratchDir dir;
  const std::string folder = "data/" + std::string(40, 'x') + "/Семейный архив Ивановых";
  const std::string source = dir.Write(folder + "/родословная.xml", kThreePersons);
  std::filesystem::create_directories(PathFromUtf8(dir.File(folder + "/temp")));
  const std::string program = dir.File("bin/tomilconv");
  RecordingForm form(WindowStart{[program] { return program; }, {source}});

  Start(form);
  ASSERT_TRUE(WaitClosed(form));

  for (const auto& [name, path] :
       {std::pair{"Label4", source},
        std::pair{"Label3", dir.File(folder + "/temp/родословная.xml")}}) {
    SCOPED_TRACE(name);
    const QLabel* label = Label(form, name);
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("/родословная.xml")))
        << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_TRUE(label->text().startsWith(QString::fromStdString(dir.Dir()).left(4)));
    EXPECT_LE(label->geometry().right(), form.width());
    EXPECT_EQ(label->toolTip(), QString::fromStdString(path));
  }
  const QString narrow = Label(form, "Label4")->text();
  // Shown again, since a hidden window is resized only when it is shown.
  form.resize(form.width() + 200, form.height());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_GT(Label(form, "Label4")->text().size(), narrow.size());
}

TEST(MainWindowTest, FailureReportIsOneCriticalMessageBoxTitledWithTheApplicationsTitle) {
  struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    bool busy_cursor;
  };
  std::vector<Seen> boxes;
  // Reads each report as it comes up and answers it, as a user would.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     QApplication::overrideCursor() != nullptr});
    box->button(QMessageBox::Ok)->click();
  });
  answer.start(10);
  RunLayout layout(kFailsAtSecond);
  TForm1 form(layout.Run());

  Start(form);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kTimeoutMs));
  ReturnToWindow(form);
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "tomil_window_tests");
  EXPECT_TRUE(boxes[0].text.contains("family.xml"));
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_FALSE(boxes[0].busy_cursor);
  EXPECT_TRUE(form.isVisible());
}

// Waits until the pass of a large tree is converting persons, its end not yet taken by the window.
void WaitUntilConverting(const TForm1& form) {
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !Label(form, "Label6")->text().isEmpty(); }, kTimeoutMs));
  ASSERT_TRUE(form.PassRunning()) << "the tree is too small to act during its pass";
}

// The window answers while the pass runs: keys and clicks reach it, and its buttons ignore them
// (no second pass, no early close). The failure of the last person is then reported in one box that
// stays until answered, and closing the window after it ends the program with status 1.
TEST(MainWindowTest, InputDuringThePassIsIgnoredAndTheReportStaysUntilAnswered) {
  std::vector<QString> boxes;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    boxes.push_back(box->text());
    box->button(QMessageBox::Ok)->click();
  });
  RunLayout layout(LargeTreeFailingLast());
  TForm1 form(layout.Run());
  PaintLog label6(Label(form, "Label6"));

  Start(form);
  WaitUntilConverting(form);
  QPushButton* button1 = Button(form, "Button1");
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
    QTest::keyClick(button1, key);
  }
  QTest::mouseClick(button1, Qt::LeftButton);
  QTest::mouseClick(Button(form, "Button2"), Qt::LeftButton);
  EXPECT_TRUE(form.PassRunning());
  EXPECT_TRUE(form.isVisible());
  answer.start(10);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kTimeoutMs));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].contains("last")) << boxes[0].toStdString();
  // One pass, every person's position painted once.
  EXPECT_EQ(label6.texts.size(), kLargeTreePersons + 1);
  EXPECT_EQ(Label(form, "Label6")->text(), QString::number(kLargeTreePersons));
  EXPECT_FALSE(layout.Written("family.xml"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.ExitStatus(), 1);

  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.ExitStatus(), 1);
}

// Closing the window while its pass runs stops the pass, as Ctrl-C stops the command-line
// program's: the caption says so at once, the window goes once the pass has stopped, without a
// report, every file it leaves is whole, the earlier summary is kept, and the status is that of an
// interrupted run.
TEST(MainWindowTest, CloseDuringThePassStopsItKeepsTheEarlierSummaryAndEndsInterrupted) {
  RunLayout layout(LargeTreeFailingLast());
  layout.WriteOutput("family.xml", "earlier summary");
  RecordingForm form(layout.Run());

  Start(form);
  WaitUntilConverting(form);
  form.close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "Tomil. XML Converter — stopping…");
  form.close();  // a second request changes nothing
  EXPECT_EQ(form.windowTitle(), "Tomil. XML Converter — stopping…");

  ASSERT_TRUE(WaitClosed(form));
  EXPECT_TRUE(form.reports.empty());
  EXPECT_EQ(form.ExitStatus(), kWindowInterruptedStatus);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(layout.Output("family.xml"), "earlier summary");
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(layout.OutputDir())) {
    const std::string name = entry.path().filename().string();
    // The record of what the stopped pass put in place is tested with the pass.
    if (name == "family.xml" || name == ".tomilconv.lock" || IsRecordName(name)) continue;
    EXPECT_FALSE(name.starts_with(".tomilconv-")) << name;
    const std::string document = testing::ReadFile(entry.path());
    EXPECT_TRUE(document.ends_with("</r>\n")) << name;
    ++documents;
  }
  EXPECT_LT(documents, static_cast<int>(kLargeTreePersons));
}

TEST(MainWindowTest, Button1HoldsTheFocusFromActivationAndTabGoesToButton2) {
  RunLayout layout(kFailsAtSecond);
  RecordingForm form(layout.Run());
  Start(form);
  ASSERT_TRUE(WaitReports(form, 1));
  QPushButton* button1 = Button(form, "Button1");
  QPushButton* button2 = Button(form, "Button2");

  EXPECT_EQ(form.focus_during_pass, button1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button1; }, kTimeoutMs));
  QTest::keyClick(&form, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), button2);
  QTest::keyClick(&form, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), button1);
}

TEST(MainWindowTest, CaptionsAreTheWindowsOwn) {
  const TForm1 form(WindowStart{});
  EXPECT_EQ(form.windowTitle(), "Tomil. XML Converter ");
  const struct {
    const char* name;
    const char* text;
  } captions[] = {
      {"Button1", "Выполнить"},
      {"Button2", "Закончмить"},
      {"Label1", "Исходный файл"},
      {"Label2", "Назначение"},
      {"Label3", ""},
      {"Label4", ""},
      {"Label5", "Персона:"},
      {"Label6", ""},
  };
  for (const auto& caption : captions) {
    const auto* control = Find<QWidget>(form, caption.name);
    ASSERT_NE(control, nullptr);
    const auto* label = qobject_cast<const QLabel*>(control);
    const auto* button = qobject_cast<const QPushButton*>(control);
    EXPECT_EQ(label != nullptr ? label->text() : button->text(), QString::fromUtf8(caption.text))
        << caption.name;
  }
}

TEST(MainWindowTest, WindowAndControlsSitWhereDesigned) {
  // A failing pass leaves the window open to be measured.
  RunLayout layout(kFailsAtSecond);
  RecordingForm form(layout.Run());
  Start(form);
  ASSERT_TRUE(WaitReports(form, 1));

  // The offscreen platform draws no frame, so the outer size is the whole window.
  EXPECT_EQ(form.frameGeometry(), QRect(216, 126, 531, 155));
  EXPECT_EQ(Button(form, "Button1")->geometry(), QRect(16, 112, 9, 9));
  EXPECT_EQ(Button(form, "Button2")->geometry(), QRect(352, 112, 9, 9));

  // Captions keep their designed size at least, and never lose a letter to a wider face.
  const struct {
    const char* name;
    QRect designed;
  } captions[] = {
      {"Label1", {16, 16, 102, 16}}, {"Label2", {16, 48, 82, 16}}, {"Label5", {16, 80, 47, 13}}};
  for (const auto& caption : captions) {
    const QLabel* label = Label(form, caption.name);
    EXPECT_EQ(label->pos(), caption.designed.topLeft()) << caption.name;
    EXPECT_GE(label->width(), caption.designed.width()) << caption.name;
    EXPECT_GE(label->height(), caption.designed.height()) << caption.name;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << caption.name;
  }

  // Labels that show the run sit where designed and fit their text.
  const struct {
    const char* name;
    QPoint position;
  } labels[] = {{"Label3", {136, 48}}, {"Label4", {136, 16}}, {"Label6", {136, 80}}};
  for (const auto& expected : labels) {
    const QLabel* label = Label(form, expected.name);
    EXPECT_EQ(label->pos(), expected.position) << expected.name;
    EXPECT_FALSE(label->text().isEmpty()) << expected.name;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << expected.name;
    EXPECT_EQ(label->size(), label->sizeHint()) << expected.name;
  }
}

TEST(MainWindowTest, FontsColourAndIcon) {
  const TForm1 form(WindowStart{});

  EXPECT_EQ(form.font().family(), "MS Sans Serif");
  EXPECT_EQ(form.font().styleHint(), QFont::SansSerif);
  // Whatever face stands in for it, the characters are drawn at the designed size.
  EXPECT_EQ(QFontInfo(form.font()).pixelSize(), 11);
  for (const char* name : {"Label1", "Label2"}) {
    EXPECT_EQ(QFontInfo(Label(form, name)->font()).pixelSize(), 13) << name;
  }
  for (const char* name : {"Label3", "Label4", "Label5", "Label6", "Button1", "Button2"}) {
    EXPECT_EQ(QFontInfo(Find<QWidget>(form, name)->font()).pixelSize(), 11) << name;
  }

  EXPECT_EQ(form.palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Button));
  EXPECT_TRUE(form.autoFillBackground());
  ASSERT_FALSE(form.windowIcon().isNull());
  EXPECT_FALSE(form.windowIcon().pixmap(32, 32).isNull());
}

// Answers the export chooser once it is up (Qt's own dialog, which a test can drive): chooses the
// file, or cancels when there is none. Says what the dialog showed.
struct ChooserSeen {
  QString title;
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

std::optional<std::string> ChooseAnswering(const QString& file, ChooserSeen& seen) {
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->fileMode()};
      if (file.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it, QDialog does not
      }
    }
  });
  answer.start(10);
  return ChooseExportFile(QFileDialog::DontUseNativeDialog);
}

TEST(ChooseExportFileTest, ShowsTheChooserForExportsAndGivesTheChosenFilesAbsolutePath) {
  ScratchDir dir;
  const std::string file = dir.Write("мои выгрузки/family.xml", kThreePersons);
  ChooserSeen seen;

  const std::optional<std::string> chosen = ChooseAnswering(QString::fromStdString(file), seen);

  EXPECT_EQ(seen.title, QString::fromStdString(ChooseExportTitle()));
  ASSERT_EQ(seen.filters.size(), 2);
  EXPECT_TRUE(seen.filters[0].endsWith("(*.xml)")) << seen.filters[0].toStdString();
  EXPECT_TRUE(seen.filters[1].endsWith("(*)")) << seen.filters[1].toStdString();
  EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
  EXPECT_EQ(chosen, file);
}

TEST(ChooseExportFileTest, CancelGivesNothing) {
  ChooserSeen seen;
  EXPECT_EQ(ChooseAnswering(QString(), seen), std::nullopt);
  EXPECT_FALSE(seen.title.isEmpty());
}

TEST(ApplicationTitleTest, IsTheProgramNameUpToItsFirstDotLowerCasedAfterItsFirstLetter) {
  const struct {
    const char* program;
    const char* title;
  } cases[] = {
      {"/opt/tomil/bin/tomilconv", "tomilconv"},
      {"/opt/tomil/bin/TomilConv.x86.bin", "Tomilconv"},
      {"/opt/my.tools/CONV", "Conv"},
      {"/opt/tomil/bin/.hidden", ""},
      {"ЁЛКА.exe", "Ёлка"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.program)), QString::fromUtf8(c.title))
        << c.program;
  }
}

// The title rule lower-cases by a table of its own, so that both windows caption alike; over the
// letters it covers, the table must agree with Qt's.
TEST(ApplicationTitleTest, LowerCaseAgreesWithQtOverLatinGreekAndCyrillic) {
  const struct {
    char32_t first;
    char32_t last;
  } ranges[] = {{0x0, 0x17F}, {0x386, 0x3AB}, {0x400, 0x52F}};
  for (const auto& range : ranges) {
    for (char32_t character = range.first; character <= range.last; ++character) {
      // Qt's single-character form leaves the dotted capital I alone (its lower case is two
      // characters in Qt's strings); the rule takes Unicode's one-character mapping, "i".
      if (character == U'İ') continue;
      EXPECT_EQ(LowerCase(character), QChar::toLower(character))
          << std::hex << static_cast<unsigned>(character);
    }
  }
}

}  // namespace
}  // namespace tomil
