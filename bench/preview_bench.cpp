// The editor's preview in whole-image mode over a 2000 x 2000 picture with a round object: from the
// preview request to the repainted pane, after a colour change (the relief is reused) and after a
// Height change (the relief is rebuilt). Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "editor/control_ids.h"
#include "editor/dialog_messages.h"
#include "editor/editor_dialog.h"
#include "editor/preview_pane.h"
#include "filter/render_driver.h"
#include "library/style_file.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"
#include "testdata/editor_run.h"

namespace {

// A dialog that answers the preview request as the editor does: refill, render, composite, repaint.
class PreviewDialog : public QWidget {
  public:
    explicit PreviewDialog(Application& app) : app_(app) {
        pane.setParent(this);
        pane.setGeometry(0, 0, 564, 564);
        resize(564, 564);
    }
    editor::PreviewPane pane;
    int answered = 0;

  protected:
    bool event(QEvent* e) override {
        if (const editor::DialogMessage* m = editor::AsDialogMessage(e);
            m && m->message == editor::kMessagePreviewRequest) {
            pane.BeginDrawing();
            RenderImage(app_, pane.TargetColour(), pane.TargetMask(), nullptr, nullptr, nullptr);
            pane.EndDrawing();
            ++answered;
            return true;
        }
        return QWidget::event(e);
    }

  private:
    Application& app_;
};

struct Session {
    platform::ScriptedUi quiet;
    platform::ScopedUi scope{&quiet};
    Application app{SHEENOVA_BIN_DIR};
    int globals = 0;
    PreviewDialog dialog{app};

    // `style`: a shipped style file, or empty for the default style with a highlight.
    explicit Session(const char* style) {
        OpenDiscRun(app, &globals, 2000);
        app.style.Specular = 60;
        StyleFileClient client;
        if (*style) LoadStyleFile(app.styleFolder + "/" + style, app.style, app.stateFile, client);
        dialog.show();
        dialog.pane.SetSource(app.colour.get(), app.mask.get(), true);
        Request();  // the first preview builds every cache
    }
    void Request() {
        const int before = dialog.answered;
        editor::PostDialogMessage(&dialog, editor::kMessagePreviewRequest, 0, 0);
        while (dialog.answered == before)
            QCoreApplication::processEvents();
    }
};

// The default style, and the shipped Stone style (texture, environment and both shadows).
Session& TheSession(int style) {
    static Session plain("");
    static Session stone("Stone.as");
    return style == 0 ? plain : stone;
}

void BM_PreviewAfterColourChange(benchmark::State& state) {
    Session& s = TheSession(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.app.style.ColorR = s.app.style.ColorR == 200 ? 120 : 200;
        s.Request();
    }
}
BENCHMARK(BM_PreviewAfterColourChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewAfterHeightChange(benchmark::State& state) {
    Session& s = TheSession(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.app.style.Height = s.app.style.Height == 60 ? 40 : 60;
        s.Request();
    }
}
BENCHMARK(BM_PreviewAfterHeightChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same inside the real editor dialog: a value typed into a slider's field, to the repainted preview.
struct DialogSession : EditorRun {
    DialogSession() {
        OpenRun(2000, 2000);
        StartDialog();
        while (dialog->PreviewsRendered() == 0)
            QCoreApplication::processEvents();
    }
    // Moves the slider between two values, whichever it does not hold now.
    void Change(int sliderId, int a, int b) {
        auto* slider = dynamic_cast<editor::ValueSlider*>(editor::FindControl(dialog.get(), sliderId));
        const int value = slider->Value() == a ? b : a;
        const int before = dialog->PreviewsRendered();
        editor::SendDialogMessage(dialog.get(), editor::kMessageChange, editor::kPhaseAboutToChange,
                                  sliderId);
        slider->SetValue(value, false);
        while (dialog->PreviewsRendered() == before)
            QCoreApplication::processEvents();
    }
};

DialogSession& TheDialog() {
    static DialogSession session;
    return session;
}

void BM_DialogColourChange(benchmark::State& state) {
    DialogSession& s = TheDialog();
    for (auto _ : state)
        s.Change(2105, 200, 120);
}
BENCHMARK(BM_DialogColourChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DialogHeightChange(benchmark::State& state) {
    DialogSession& s = TheDialog();
    for (auto _ : state)
        s.Change(2003, 60, 40);
}
BENCHMARK(BM_DialogHeightChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// Motion in whole-image mode: one tick of timer 2 (a step of the style) to the repainted preview. Every
// tick must fit its 100 ms period; the counters give the median and the worst tick of the run.
void BM_MotionTick(benchmark::State& state) {
    DialogSession& s = TheDialog();
    editor::EditorDialog& dialog = *s.dialog;
    if (dialog.Pane().ActualSize()) dialog.Command(editor::kIdZoom);
    dialog.SetMotionClock([] { return 1234u; });
    dialog.Command(editor::kIdMotion);
    std::vector<double> ticks;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int before = dialog.PreviewsRendered();
        dialog.MotionTick();
        while (dialog.PreviewsRendered() == before)
            QCoreApplication::processEvents();
        ticks.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    dialog.Command(editor::kIdMotion);
    std::sort(ticks.begin(), ticks.end());
    state.counters["median_ms"] = ticks[ticks.size() / 2];
    state.counters["worst_ms"] = ticks.back();
}
BENCHMARK(BM_MotionTick)->Iterations(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
