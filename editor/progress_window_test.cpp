/*
 * Tests FinalRender with a real render of the disc test picture. An uncancelled run ends at
 * position 100 and writes once. A Cancel click is picked up at the step that lets events through,
 * and the render stops there. A thrown failure still gives the editor back and removes the window.
 * The fixture opens the disc run in SetUp and shows a bare editor widget. StepCounter sits between
 * the render and the window to count steps and schedule the click.
 */
#include "editor/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "filter/render_driver.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"

namespace editor {
namespace {

// Looks for a visible progress window among the top-level widgets; after FinalRender returns, null
// is the expected answer.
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
    // Stays -1 unless a render run through Run finishes while a progress window is still open.
    int lastPosition = -1;

    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE(OpenDiscRun(app, &globals, 2000));
        editor.resize(200, 100);
        editor.show();
    }
    bool Run() {
        return FinalRender(
            &editor,
            [&](ProgressSink* sink, const volatile int* cancel) {
                const int result = RenderImage(app, *app.colour, *app.mask, nullptr, sink, cancel);
                // Read inside the render callback, while FinalRender's window still exists.
                if (ProgressWindow* w = OpenProgressWindow()) lastPosition = w->Position();
                return result;
            },
            [&] { ++writes; });
    }
};

// Passes the render's progress on to the window, counting the steps (each step lets waiting events
// through once) and clicking Cancel, as the user would, while the events of step `clickAt` wait.
struct StepCounter : ProgressSink {
    ProgressWindow* window;
    int clickAt;
    int steps = 0;
    int stepsAfterCancel = 0;
    StepCounter(ProgressWindow* w, int clickAt) : window(w), clickAt(clickAt) {}
    void Post(int messageId, int value) override { window->Post(messageId, value); }
    void PumpMessages(int more) override {
        // Counts only steps that begin with the flag already set; the cancel test expects none.
        if (window->cancelFlag) ++stepsAfterCancel;
        // The queued invoke puts the click behind the events already waiting, so the
        // window->PumpMessages call just below delivers it in that same step. A clickAt of 0 never
        // matches, since steps is 1 after the first increment.
        if (++steps == clickAt)
            QMetaObject::invokeMethod(window->CancelButton(), "click", Qt::QueuedConnection);
        window->PumpMessages(more);
    }
};

TEST_F(FinalRenderFixture, CancelStopsARealRenderAtTheNextStepAndWritesNothing) {
    // The click waits like any input until the render's third step lets events through; the render
    // must notice it there and start no further step.
    int stepsOfAWholeRender = 0;
    {
        // A whole render first, with a window never shown, counts the steps it takes; more than
        // ten makes a stop at step three meaningful.
        ProgressWindow window;
        StepCounter whole(&window, 0);
        ASSERT_EQ(RenderImage(app, *app.colour, *app.mask, nullptr, &whole, &window.cancelFlag), 1);
        stepsOfAWholeRender = whole.steps;
    }
    ASSERT_GT(stepsOfAWholeRender, 10);
    PaintDisc(app);  // the same picture again, unshaded
    bool editorDisabledDuringRender = false;
    const bool done = FinalRender(
        &editor,
        [&](ProgressSink* sink, const volatile int* cancel) {
            // The sink FinalRender passes in is its own ProgressWindow.
            auto* window = static_cast<ProgressWindow*>(sink);
            editorDisabledDuringRender = !editor.isEnabled();
            EXPECT_TRUE(window->CancelButton()->isEnabled());
            StepCounter steps(window, 3);
            const int result = RenderImage(app, *app.colour, *app.mask, nullptr, &steps, cancel);
            EXPECT_EQ(result, -1);
            // Three steps in all means the render stopped right after the step in which the click
            // arrived.
            EXPECT_EQ(steps.steps, 3) << "steps after the one that saw the click";
            EXPECT_EQ(steps.stepsAfterCancel, 0);
            return result;
        },
        [&] { ++writes; });
    EXPECT_FALSE(done);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(editorDisabledDuringRender);
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_EQ(OpenProgressWindow(), nullptr);
}

TEST_F(FinalRenderFixture, AnUncancelledRenderRunsToTheEndAndIsWritten) {
    EXPECT_TRUE(Run());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(lastPosition, 100);
    EXPECT_TRUE(editor.isEnabled());
}

// throw -1 raises an int, which leaves FinalRender only after the guard and window destructors
// have run.
TEST_F(FinalRenderFixture, AFailureInTheRenderStillGivesTheEditorBack) {
    EXPECT_THROW(FinalRender(
                     &editor, [](ProgressSink*, const volatile int*) -> int { throw -1; }, [] {}),
                 int);
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_EQ(OpenProgressWindow(), nullptr);
}

}  // namespace
}  // namespace editor
