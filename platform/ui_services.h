// Message boxes and the diagnostic box, behind one interface so that the same code runs
// with a GUI, on a terminal, or under a test that scripts the answers.
#pragma once

#include <cstdarg>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Exclamation, Question, Error };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    std::string text;
    std::string caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultAnswer = Answer::Ok;
    // Captions for some of the buttons, in the program's own language; the others keep the toolkit's.
    // (Both have initialisers, so that a request initialised with braces need not name them.)
    std::vector<std::pair<Answer, std::string>> buttonTexts{};
    // The box is at least this many pixels wide (0: as narrow as its text allows).
    int minimumWidth = 0;
};

class UiServices {
  public:
    virtual ~UiServices() = default;
    virtual Answer ShowMessage(const MessageRequest& request) = 0;
};

// Prints to stderr and returns the default answer; never blocks.
class ConsoleUi : public UiServices {
  public:
    Answer ShowMessage(const MessageRequest& request) override;
};

// Records every message and answers from a queue (the default answer once the queue is empty).
class ScriptedUi : public UiServices {
  public:
    Answer ShowMessage(const MessageRequest& request) override;
    void QueueAnswer(Answer answer) { answers_.push_back(answer); }

    std::vector<MessageRequest> shown;

  private:
    std::deque<Answer> answers_;
};

// The services in use; the console back-end until another is installed.
UiServices& Ui();
// Installs `ui` (not owned) and returns the previous one; nullptr restores the console back-end.
UiServices* SetUi(UiServices* ui);

// Makes ScriptedUi current for the lifetime of a scope (tests).
class ScopedUi {
  public:
    explicit ScopedUi(UiServices* ui) : previous_(SetUi(ui)) {}
    ~ScopedUi() { SetUi(previous_); }
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

  private:
    UiServices* previous_;
};

// The "Debug" box: Retry and Cancel with an exclamation icon, shown while diagnostics are on.
// Cancel switches them off for the rest of the run.
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool DiagnosticsOn();
void SetDiagnosticsOn(bool on);

}  // namespace platform
