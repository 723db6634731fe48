#include "editor/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "filter/render_driver.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"

namespace editor {
namespace {

using Clock = std::chrono::steady_clock;

ProgressWindow* OpenProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<ProgressWindow*>(w); p && p->isVisible()) return p;
    return nullptr;
}

struct FinalRenderFixture : testing::Test {
    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    Application app{SHEENOVA_BIN_DIR};
    int globals = 0;
    QWidget editor;
    int writes = 0;
    int lastPosition = -1;

    void SetUp() override {
        ASSERT_TRUE(OpenDiscRun(app, &globals, 2000));
        editor.resize(200, 100);
        editor.show();
    }
    bool Run() {
        return FinalRender(
            &editor,
            [&](ProgressSink* sink, const volatile int* cancel) {
                const int result = RenderImage(app, *app.colour, *app.mask, nullptr, sink, cancel);
                if (ProgressWindow* w = OpenProgressWindow()) lastPosition = w->Position();
                return result;
            },
            [&] { ++writes; });
    }
};

TEST_F(FinalRenderFixture, CancelStopsARealRenderQuicklyAndWritesNothing) {
    // The user's click arrives from outside while the render runs: another thread queues it 40 ms in,
    // and it waits like any input until the render lets events through.
    std::atomic<int64_t> clickedAt{0};
    bool editorDisabledDuringRender = false;
    std::thread clicker;
    QTimer::singleShot(0, [&] {
        ProgressWindow* window = OpenProgressWindow();
        ASSERT_NE(window, nullptr);
        editorDisabledDuringRender = !editor.isEnabled();
        EXPECT_TRUE(window->CancelButton()->isEnabled());
        QPushButton* cancel = window->CancelButton();
        clicker = std::thread([cancel, &clickedAt] {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            clickedAt = Clock::now().time_since_epoch().count();
            QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
        });
    });
    const bool done = Run();
    const Clock::time_point returned = Clock::now();
    clicker.join();
    QCoreApplication::removePostedEvents(nullptr);  // a click that came too late goes nowhere
    EXPECT_FALSE(done);
    EXPECT_EQ(writes, 0);
    ASSERT_NE(clickedAt.load(), 0) << "the render ended before the click";
    EXPECT_TRUE(editorDisabledDuringRender);
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_EQ(OpenProgressWindow(), nullptr);
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(
                             returned - Clock::time_point(Clock::duration(clickedAt.load())))
                             .count();
    RecordProperty("cancel_latency_ms", static_cast<int>(latency));
    EXPECT_LT(latency, 100);
}

TEST_F(FinalRenderFixture, AnUncancelledRenderRunsToTheEndAndIsWritten) {
    EXPECT_TRUE(Run());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(lastPosition, 100);
    EXPECT_TRUE(editor.isEnabled());
}

TEST_F(FinalRenderFixture, AFailureInTheRenderStillGivesTheEditorBack) {
    EXPECT_THROW(FinalRender(
                     &editor, [](ProgressSink*, const volatile int*) -> int { throw -1; }, [] {}),
                 int);
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_EQ(OpenProgressWindow(), nullptr);
}

}  // namespace
}  // namespace editor
