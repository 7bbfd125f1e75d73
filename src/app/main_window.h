#pragma once

#include <QWidget>
#include <cstddef>
#include <string>

#include "app/window_run.h"

class QEvent;
class QLabel;
class QPushButton;

namespace tomil {

// The converter's only window, in Qt's widgets. What it does, and when, is WindowRun's: it shows
// the run's paths and the person at hand, runs the pass as soon as it is first activated and closes
// itself when the pass is done. A failed pass is reported once, after which the window stays open;
// Button1 runs the pass again.
class TForm1 : public QWidget, public WindowControls {
  Q_OBJECT

 public:
  explicit TForm1(WindowStart start, QWidget* parent = nullptr);

  void ShowPaths(const std::string& source, const std::string& summary) override;
  void ShowPosition(std::size_t position) override;
  void SetBusyCursor(bool busy) override;
  void PressButton1() override;
  void PressButton2() override;
  void Close() override;
  // A modal critical message box captioned with the application's title.
  void ReportFailure(const std::string& message) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void CreateControls();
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
  bool outer_size_fitted_ = false;
};

}  // namespace tomil
