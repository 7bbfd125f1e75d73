#include "app/main_window.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cstdint>
#include <utility>

#include "app/program_title.h"
#include "app/window_title.h"
#include "base/translation.h"

// The icon is compiled into a static library, whose resources the linker keeps only when they are
// registered by hand. Qt's macro must stand outside any namespace.
static void InitWindowResources() { Q_INIT_RESOURCE(window); }

namespace tomil {
namespace {

// Designed at 96 pixels per inch; the size is the outer one, frame included.
constexpr QPoint kWindowPosition(216, 126);
constexpr QSize kOuterSize(531, 155);

constexpr int kWindowFontPixels = 11;
constexpr int kCaptionFontPixels = 13;
constexpr int kTextHeight = 13;
// What a path keeps clear of the window's right edge: the labels' margin on the left.
constexpr int kPathMargin = 16;

// How long the first activation waits for the window to reach the screen. The system shows a new
// window within a few milliseconds; a window that never gets there (minimised at start) must not
// hold up the conversion.
constexpr int kExposeTimeoutMs = 2000;

QFont WindowFont(int pixelSize) {
  QFont font;
  // The designed face where the system has it, otherwise the system's closest sans-serif face.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry,
                  const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QRect& geometry,
                        const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  return button;
}

// The designed sizes fit the captions in the designed face; a wider stand-in face widens a label
// rather than cut its caption.
void FitCaption(QLabel* label) { label->resize(label->size().expandedTo(label->sizeHint())); }

// Labels that show run data keep their place and grow or shrink with their text.
void ShowText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// A path as wide as room at most: the folder is shortened in its middle, so that the file name,
// what a user tells exports apart by, stays whole where there is room for it.
QString ElidedPath(const QFontMetrics& metrics, const QString& path, int room) {
  const qsizetype name_start = path.lastIndexOf(QLatin1Char('/')) + 1;
  const QString name = path.mid(name_start);
  const int folder_room = room - metrics.horizontalAdvance(name);
  if (name_start == 0 || folder_room <= metrics.horizontalAdvance(QStringLiteral("…/"))) {
    return metrics.elidedText(path, Qt::ElideMiddle, room);
  }
  return metrics.elidedText(path.left(name_start), Qt::ElideMiddle, folder_room) + name;
}

// Ends a local event loop as soon as the window it watches is on the screen.
class ExposeWatch : public QObject {
 public:
  ExposeWatch(QWindow* window, QEventLoop& loop) : window_(window), loop_(loop) {
    window_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
      loop_.quit();
    }
    return false;
  }

 private:
  QWindow* window_;
  QEventLoop& loop_;
};

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

TForm1::TForm1(WindowStart start, QWidget* parent)
    : QWidget(parent), run_(std::move(start), *this) {
  InitWindowResources();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FromUtf8(std::string(kWindowCaption)));
  setWindowIcon(QIcon(QStringLiteral(":/tomil/window-icon.png")));
  setFont(WindowFont(kWindowFontPixels));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  // Without a frame (no window manager, or none yet) the outer size is the client size; once a
  // frame shows up, FitOuterSize takes its margins off.
  move(kWindowPosition);
  resize(kOuterSize);
  CreateControls();
  ConnectWake();
}

// A write of the pass's thread to a counter of the kernel wakes the window's thread, which reads
// it before it takes the news. Qt's queued call would do the same, but it hands over a call that
// the pass's thread made and allocated under Qt's own lock, which ThreadSanitizer, Qt not being
// built with it, cannot see: it would take every such hand-over for a race.
void TForm1::ConnectWake() {
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return;
  wake_ = new QSocketNotifier(static_cast<qintptr>(wake_fd_), QSocketNotifier::Read, this);
  connect(wake_, &QSocketNotifier::activated, this, [this] {
    window_thread.AssertHeld();
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(wake_fd_, &count, sizeof count);
    run_.TakePassNews();
  });
}

// The pass's thread must be gone before the window it tells.
TForm1::~TForm1() {
  window_thread.AssertHeld();
  run_.StopPass();
  delete wake_;
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void TForm1::CreateControls() {
  // Created in tab order: Button1 first, so that it takes the focus when the window is activated.
  Button1 = MakeButton(this, QStringLiteral("Button1"), QRect(16, 112, 9, 9),
                       QStringLiteral("Выполнить"));
  Button2 = MakeButton(this, QStringLiteral("Button2"), QRect(352, 112, 9, 9),
                       QStringLiteral("Закончмить"));
  setTabOrder(Button1, Button2);
  connect(Button1, &QPushButton::clicked, this, [this] {
    window_thread.AssertHeld();
    run_.Button1Click();
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    window_thread.AssertHeld();
    run_.Button2Click();
  });

  Label1 = MakeLabel(this, QStringLiteral("Label1"), QRect(16, 16, 102, 16),
                     QStringLiteral("Исходный файл"));
  Label2 = MakeLabel(this, QStringLiteral("Label2"), QRect(16, 48, 82, 16),
                     QStringLiteral("Назначение"));
  Label1->setFont(WindowFont(kCaptionFontPixels));
  Label2->setFont(WindowFont(kCaptionFontPixels));
  FitCaption(Label1);
  FitCaption(Label2);
  Label3 = MakeLabel(this, QStringLiteral("Label3"), QRect(136, 48, 0, kTextHeight), QString());
  Label4 = MakeLabel(this, QStringLiteral("Label4"), QRect(136, 16, 0, kTextHeight), QString());
  Label5 = MakeLabel(this, QStringLiteral("Label5"), QRect(16, 80, 47, kTextHeight),
                     QStringLiteral("Персона:"));
  FitCaption(Label5);
  Label6 = MakeLabel(this, QStringLiteral("Label6"), QRect(136, 80, 0, kTextHeight), QString());
}

bool TForm1::event(QEvent* event) {
  window_thread.AssertHeld();
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
      FitOuterSize();
      break;
    case QEvent::Resize:
      FitOuterSize();
      if (!source_path_.isEmpty() || !summary_path_.isEmpty()) {
        ShowPath(Label4, source_path_);
        ShowPath(Label3, summary_path_);
      }
      break;
    case QEvent::WindowActivate:
      FitOuterSize();
      run_.FormActivate();
      break;
    default:
      break;
  }
  return handled;
}

// While the pass stops (after the person at hand), the caption says so: the window goes a moment
// later, not at once.
void TForm1::closeEvent(QCloseEvent* event) {
  window_thread.AssertHeld();
  if (run_.CloseRequested()) return;
  event->ignore();
  // TRANSLATORS: %s is the window's caption, which ends in a blank.
  setWindowTitle(FromUtf8(Format(Translate("%s— stopping…"), std::string(kWindowCaption))));
}

void TForm1::FitOuterSize() {
  if (outer_size_fitted_) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.isNull()) return;
  outer_size_fitted_ = true;
  resize(kOuterSize - frame);
}

// Up to the window's right edge, with the margin the labels keep on the left.
void TForm1::ShowPath(QLabel* label, const QString& path) {
  const int room = width() - label->x() - kPathMargin;
  ShowText(label, ElidedPath(label->fontMetrics(), path, room));
  label->setToolTip(path);
}

void TForm1::ShowPaths(const std::string& source, const std::string& summary) {
  source_path_ = FromUtf8(source);
  summary_path_ = FromUtf8(summary);
  ShowPath(Label4, source_path_);
  ShowPath(Label3, summary_path_);
  ShowText(Label6, QString());
  WaitUntilOnScreen();
  repaint();
}

void TForm1::ShowPosition(std::size_t position) {
  ShowText(Label6, QString::number(position));
  Label6->repaint();
}

void TForm1::ShowProgress(const RunProgress& /*progress*/) {}

void TForm1::SetBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::PressButton1() {
  Button1->setFocus(Qt::ActiveWindowFocusReason);
  Button1->click();
}

void TForm1::PressButton2() { Button2->click(); }

void TForm1::Close() { close(); }

void TForm1::ReportFailure(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()),
                  FromUtf8(message), QMessageBox::Ok, this);
  box.exec();
}

void TForm1::TakePendingInput() { QCoreApplication::processEvents(); }

// The pass's thread writes the counter, or posts the call, which Qt makes on the window's thread,
// the one this lives on.
void TForm1::WakeWindowThread() {
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0 && write(wake_fd_, &one, sizeof one) == sizeof one) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        window_thread.AssertHeld();
        run_.TakePassNews();
      },
      Qt::QueuedConnection);
}

// Activation can come before the system has put the window on the screen (the offscreen platform
// delivers it first); painting before then draws nothing, and the pass would run behind a blank
// window. Only window-system events are handled meanwhile: user input waits until the window
// is on the screen.
void TForm1::WaitUntilOnScreen() {
  QWindow* window = windowHandle();
  if (window == nullptr || window->isExposed() || !isVisible()) return;
  QEventLoop loop;
  ExposeWatch watch(window, loop);
  QTimer::singleShot(kExposeTimeoutMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tomil
