#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/run_paths.h"
#include "convert/conversion_state.h"
#include "convert/pass_listener.h"

class QEvent;
class QLabel;
class QPushButton;

namespace tomil {

// What a run of the window starts from: the program's own path (asked for only when the window is
// first activated, so that a failure to find it is reported like any other) and the arguments
// after the program name, as the program counts them.
struct WindowRun {
  std::function<std::string()> ProgramPath = &tomil::ProgramPath;
  std::vector<std::string> Arguments;
};

// The converter's only window. It shows the run's paths and the person at hand, runs the pass as
// soon as it is first activated and closes itself when the pass is done. A failed pass is reported
// once, after which the window stays open; Button1 runs the pass again.
class TForm1 : public QWidget, public PassListener {
  Q_OBJECT

 public:
  explicit TForm1(WindowRun run, QWidget* parent = nullptr);

  void PersonStarted(std::size_t position, std::size_t count) override;
  void BusyChanged(bool busy) override;
  void Finished() override;

 protected:
  bool event(QEvent* event) override;

  // Shows a failure of the pass to the user; returns when the user has read it.
  virtual void ReportFailure(const QString& message);

 private:
  void CreateControls();
  void FormActivate();
  void Button1Click();
  void Button2Click();
  void FitOuterSize();
  void WaitUntilOnScreen();

  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;

  WindowRun run_;
  ConversionState state_;
  bool activated_ = false;
  bool outer_size_fitted_ = false;
  bool busy_ = false;
};

}  // namespace tomil
