#pragma once

#include <QWidget>
#include <cstddef>
#include <string>

#include "app/window_run.h"

class QCloseEvent;
class QEvent;
class QLabel;
class QPushButton;
class QSocketNotifier;

namespace tomil {

// The converter's only window, in Qt's widgets. What it does, and when, is WindowRun's: it shows
// the run's paths and the person at hand, runs the pass on a thread of its own as soon as it is
// first activated and closes itself when the pass is done. A failed pass is reported once, after
// which the window stays open; Button1 runs the pass again. The pass's thread wakes the window's
// to take what the pass told. Qt calls the window's handlers on the thread that made
// it, which must play window_thread.
class TForm1 : public QWidget, public WindowControls {
  Q_OBJECT

 public:
  explicit TForm1(WindowStart start, QWidget* parent = nullptr);
  ~TForm1() override;

  // The program's exit status once the window has closed.
  int ExitStatus() const REQUIRES(window_thread) { return run_.ExitStatus(); }
  // Whether a pass runs, its end not yet shown.
  bool PassRunning() const REQUIRES(window_thread) { return run_.PassRunning(); }

  void ShowPaths(const std::string& source, const std::string& summary) override;
  void ShowPosition(std::size_t position) override;
  // Qt has no portable display of a program's progress outside its windows: nothing is shown.
  void ShowProgress(const RunProgress& progress) override;
  void SetBusyCursor(bool busy) override;
  void PressButton1() override;
  void PressButton2() override;
  void Close() override;
  // A modal critical message box captioned with the application's title.
  void ReportFailure(const std::string& message) override;
  void TakePendingInput() override;
  void WakeWindowThread() override;

 protected:
  bool event(QEvent* event) override;
  // A close request while the pass runs stops the pass; the window closes once it has stopped.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectWake();
  void FitOuterSize();
  void WaitUntilOnScreen();
  void ShowPath(QLabel* label, const QString& path);

  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;

  // The paths the labels show, whole: a label shows as much as the window has room for.
  QString source_path_;
  QString summary_path_;

  // The kernel's counter through which the pass's thread wakes the window's (-1: none could be
  // made; Qt's queued call instead), and what tells the window's thread that it was written.
  int wake_fd_ = -1;
  QSocketNotifier* wake_ = nullptr;
  WindowRun run_;
  bool outer_size_fitted_ = false;
};

}  // namespace tomil
