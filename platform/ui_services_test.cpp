/*
 * Tests Diagnostic through a ScriptedUi installed for the test's scope, and ConsoleUi's default
 * answer and stderr output.
 */
#include "platform/ui_services.h"

#include <gtest/gtest.h>

namespace {

TEST(UiServices, DiagnosticCancelSwitchesDiagnosticsOff) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(&ui);
    platform::SetDiagnosticsOn(true);
    ui.QueueAnswer(platform::Answer::Retry);
    ui.QueueAnswer(platform::Answer::Cancel);
    // The first box is answered Retry and the second Cancel, so the third call is suppressed and
    // only two requests are recorded.
    platform::Diagnostic("Alloc error %d / %s", 1, "Vmemory");
    platform::Diagnostic("second");
    platform::Diagnostic("never shown");
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, "Alloc error 1 / Vmemory");
    EXPECT_EQ(ui.shown[0].caption, "Debug");
    EXPECT_EQ(ui.shown[0].buttons, platform::Buttons::RetryCancel);
    EXPECT_EQ(ui.shown[0].icon, platform::Icon::Exclamation);
    EXPECT_FALSE(platform::DiagnosticsOn());
    // Restores the global switch so later tests still see diagnostics on.
    platform::SetDiagnosticsOn(true);
}

TEST(UiServices, ConsoleAnswersWithTheDefault) {
    platform::ConsoleUi console;
    platform::MessageRequest request{"Replace?", "Sheenova-Shader", platform::Buttons::YesNo,
                                     platform::Icon::Question, platform::Answer::No};
    // ConsoleUi writes to stderr, captured here to check that the text appears there.
    testing::internal::CaptureStderr();
    EXPECT_EQ(console.ShowMessage(request), platform::Answer::No);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Replace?"), std::string::npos);
}

}  // namespace
