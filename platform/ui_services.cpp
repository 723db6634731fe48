/*
 * Keeps the current UI back-end as a global pointer that starts at a console instance, plus a
 * global diagnostics switch. Diagnostic formats its text, sends a Retry/Cancel request through
 * whichever back-end is current, and switches diagnostics off on Cancel. ConsoleUi logs to stderr,
 * and ScriptedUi records requests and pops queued answers.
 */
#include "ui_services.h"

#include <cstdio>

namespace platform {

namespace {
ConsoleUi g_console;
// Never null, because SetUi puts g_console in place of nullptr, so Ui() can always dereference it.
UiServices* g_ui = &g_console;
bool g_diagnosticsOn = true;

const char* AnswerName(Answer a) {
    switch (a) {
        case Answer::Ok:
            return "OK";
        case Answer::Cancel:
            return "Cancel";
        case Answer::Yes:
            return "Yes";
        case Answer::No:
            return "No";
        case Answer::Retry:
            return "Retry";
    }
    return "";
}
}  // namespace

Answer ConsoleUi::ShowMessage(const MessageRequest& request) {
    std::fprintf(stderr, "[%s] %s (%s)\n", request.caption.c_str(), request.text.c_str(),
                 AnswerName(request.defaultAnswer));
    return request.defaultAnswer;
}

Answer ScriptedUi::ShowMessage(const MessageRequest& request) {
    shown.push_back(request);
    // Once the queue is drained, each request gets its own default, so a test queues only the
    // answers it cares about.
    if (answers_.empty()) return request.defaultAnswer;
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

UiServices& Ui() {
    return *g_ui;
}

UiServices* SetUi(UiServices* ui) {
    UiServices* previous = g_ui;
    g_ui = ui ? ui : &g_console;
    return previous;
}

bool DiagnosticsOn() {
    return g_diagnosticsOn;
}
void SetDiagnosticsOn(bool on) {
    g_diagnosticsOn = on;
}

void Diagnostic(const char* format, ...) {
    if (!g_diagnosticsOn) return;
    // vsnprintf cuts longer text to 6399 characters plus the terminator.
    char text[6400];  // the longest text the diagnostic box takes
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageRequest request{text, "Debug", Buttons::RetryCancel, Icon::Exclamation, Answer::Retry};
    // Only Cancel switches diagnostics off; Retry leaves them on for the next call.
    if (Ui().ShowMessage(request) == Answer::Cancel) g_diagnosticsOn = false;
}

}  // namespace platform
