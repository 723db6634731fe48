#include "editor/editor_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "editor/control_ids.h"
#include "editor/dialog_messages.h"
#include "editor/progress_window.h"
#include "editor/setting_dialog.h"
#include "editor/value_rows.h"
#include "filter/render_driver.h"
#include "library/settings.h"
#include "library/style_file.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"
#include "testdata/editor_run.h"

namespace editor {
namespace {

// An editor over a 160 x 120 picture with one disc, in a module folder of its own.
struct EditorFixture : testing::Test, EditorRun {
    void SetUp() override {
        ASSERT_TRUE(OpenRun(160, 120));
        Open();
    }
    void Open() {
        StartDialog();
        Settle();
    }
    // Lets every queued message (notices, preview requests) be handled.
    void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    ValueSlider* SliderOf(int id) { return dynamic_cast<ValueSlider*>(FindControl(dialog.get(), id)); }
    // A drag on slider `id` that ends at `value` (the first pixel that gives it; every value has one
    // when the track is at least as wide as the range), as the mouse makes it.
    void Drag(int id, int value) {
        ValueSlider* s = SliderOf(id);
        dialog->Tabs().ShowPage(id == 2003 ? 0 : dialog->Tabs().Current());
        const int range = s->MaxValue() - s->MinValue();
        const int x = s->TrackLeft() +
                      ((value - s->MinValue()) * (s->TrackRight() - s->TrackLeft()) + range - 1) / range;
        s->Track(x, 1, kPhaseAboutToChange);
        s->Track(x, 1, kPhaseFinished);
        Settle();
    }
    bool Enabled(int id) { return FindControl(dialog.get(), id)->isEnabled(); }
    int StyleIndex(const std::string& fileName) {
        PaletteList& styles = dialog->StylePalette();
        for (int i = 0; i < styles.Count(); ++i)
            if (styles.GetFileName(i) == fileName) return i;
        return -1;
    }
    // What the style box and the status line show.
    std::pair<std::string, std::string> StyleShown() {
        return {
            qobject_cast<QComboBox*>(FindControl(dialog.get(), kIdStylePalette))->currentText().toStdString(),
            qobject_cast<QLabel*>(FindControl(dialog.get(), kIdStatus))->text().toStdString()};
    }
};

TEST_F(EditorFixture, UndoKeepsTheLast64StepsAndRedoReturnsToTheLiveState) {
    // 70 changes of Height: 1, 2, ... 70 on a fresh default.
    app.style.Height = 100;
    for (int v = 1; v <= 70; ++v)
        Drag(2003, v);
    ASSERT_EQ(app.style.Height, 70);
    // Each change recorded the value before it: 100, 1, ..., 69. The last 64 are kept: 6 ... 69.
    EXPECT_EQ(dialog->History().Count(), 64);
    EXPECT_EQ(dialog->History().At(0).Height, 6);
    EXPECT_EQ(dialog->History().At(63).Height, 69);
    EXPECT_TRUE(Enabled(kIdUndo));
    EXPECT_FALSE(Enabled(kIdRedo));
    // Undo right after a change puts the live state (70) into the history, which drops 6, and steps
    // back over it to 69; redo comes back to 70.
    dialog->Command(kIdUndo);
    EXPECT_EQ(app.style.Height, 69);
    EXPECT_EQ(dialog->History().At(63).Height, 70);
    EXPECT_TRUE(Enabled(kIdRedo));
    dialog->Command(kIdRedo);
    EXPECT_EQ(app.style.Height, 70);
    // Undo stops at the oldest kept snapshot.
    for (int i = 0; i < 100; ++i)
        dialog->Command(kIdUndo);
    EXPECT_EQ(dialog->History().Position(), 0);
    EXPECT_FALSE(Enabled(kIdUndo));
    EXPECT_EQ(app.style.Height, 7) << "the first changes were dropped, the rest kept in order";
    // A change after undos drops the steps that could have been redone.
    dialog->Command(kIdRedo);
    dialog->Command(kIdRedo);
    Drag(2003, 90);
    EXPECT_EQ(dialog->History().Count(), dialog->History().Position());
    EXPECT_FALSE(Enabled(kIdRedo));
}

TEST_F(EditorFixture, ChoosingAStyleKeepsTheGroupsThatAreLocked) {
    dialog->Command(kIdLockFirst);  // Shape
    ASSERT_TRUE(dialog->Locked(0));
    app.style.Height = 33;
    app.style.Length = 44;
    const StyleParameters before = app.style;
    PaletteList& styles = dialog->StylePalette();
    int gold = -1;
    for (int i = 0; i < styles.Count(); ++i)
        if (styles.GetFileName(i) == "Gold.as") gold = i;
    ASSERT_GE(gold, 0);
    styles.UserSelect(gold);
    Settle();
    EXPECT_EQ(app.style.Height, 33);
    EXPECT_EQ(app.style.Length, 44);
    EXPECT_NE(app.style.ColorR, before.ColorR) << "the Material group was loaded";
    EXPECT_TRUE(Enabled(kIdUndo));
}

// The style box chooses the style the values are, and the status line names the style file they were
// loaded from, from the opening on, through palette choices, loads, undo and redo.
TEST_F(EditorFixture, TheStyleBoxAndTheStatusLineShowTheStyleThatIsLoaded) {
    using Shown = std::pair<std::string, std::string>;
    // An earlier session chose Chrome; then a program fills the last state with Gold for the editor.
    dialog->StylePalette().UserSelect(StyleIndex("Chrome.as"));
    Settle();
    dialog->Command(kIdCancel);
    const std::string goldPath = module / "Style/Gold.as";
    StyleParameters gold = DefaultStyleParameters();
    StyleFileClient quiet;
    ASSERT_TRUE(LoadStyleFile(goldPath, gold, app.stateFile, quiet));
    ASSERT_TRUE(WriteStartingStyle(app.stateFile, gold, goldPath, true));
    Open();
    EXPECT_EQ(StyleShown(), Shown("Gold", "Gold.as"));
    EXPECT_EQ(app.style.ColorR, gold.ColorR);

    // A choice in the palette; a change lets go of the box's choice, the status keeps the name.
    dialog->StylePalette().UserSelect(StyleIndex("Stone.as"));
    Settle();
    EXPECT_EQ(StyleShown(), Shown("Stone", "Stone.as"));
    Drag(2003, 5);
    EXPECT_EQ(StyleShown(), Shown("", "Stone.as"));
    const std::pair<int, Shown> steps[] = {{kIdUndo, {"Stone", "Stone.as"}},
                                           {kIdUndo, {"Gold", "Gold.as"}},
                                           {kIdRedo, {"Stone", "Stone.as"}},
                                           {kIdRedo, {"", "Stone.as"}}};
    for (const auto& [command, shown] : steps) {
        dialog->Command(command);
        EXPECT_EQ(StyleShown(), shown) << (command == kIdUndo ? "undo" : "redo");
    }

    // Loading a listed style file chooses its item; one from elsewhere only names itself.
    dialog->LoadFile(QString::fromStdString(module / "Style/Chrome.as"));
    EXPECT_EQ(StyleShown(), Shown("Chrome", "Chrome.as"));
    std::filesystem::copy_file(goldPath, module / "Mine.as");
    dialog->LoadFile(QString::fromStdString(module / "Mine.as"));
    EXPECT_EQ(StyleShown(), Shown("", "Mine.as"));
    dialog->Command(kIdUndo);
    EXPECT_EQ(StyleShown(), Shown("Chrome", "Chrome.as"));

    // The next opening shows the same; values changed since their load keep only the name.
    dialog->Command(kIdCancel);
    Open();
    EXPECT_EQ(StyleShown(), Shown("Chrome", "Chrome.as"));
    Drag(2003, 9);
    dialog->Command(kIdCancel);
    Open();
    EXPECT_EQ(StyleShown(), Shown("", "Chrome.as"));
    ASSERT_TRUE(WriteStartingStyle(app.stateFile, gold, goldPath, false));
    Open();
    EXPECT_EQ(StyleShown(), Shown("", "Gold.as")) << "a style started from with other values";
}

// Every value control says what it does and which key the command line takes for it.
TEST_F(EditorFixture, EveryValueControlHasATipWithItsMeaningAndCommandLineKey) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (dynamic_cast<ValueSlider*>(w) || dynamic_cast<ValueField*>(w)) {
            EXPECT_NE(w->toolTip().indexOf(QStringLiteral("--set ")), -1) << ControlId(w);
        }
    EXPECT_NE(FindControl(dialog.get(), 2003)
                  ->toolTip()
                  .indexOf(QStringLiteral("How high the relief rises.</p><p style=\"white-space:pre\">"
                                          "<b>Command line:</b> --set Height=1..100")),
              -1);
    // Each row of the value table (which the help page is made from) is what the dialog shows: the
    // control edits the row's field, with the row's caption beside it, once the light or the colour form
    // the row is for is chosen.
    for (const ValueRow& row : kValueRows) {
        if (row.kind == ValueKind::Setting) continue;
        SCOPED_TRACE(row.key);
        const std::string key = row.key;
        if (key.rfind("Light", 0) == 0 || key.rfind("Angle", 0) == 0) dialog->SelectLight(key.back() - '0');
        if (key.rfind("Color", 0) == 0)
            dialog->Swatch().SetMode(key == "ColorR" || key == "ColorG" || key == "ColorB"
                                         ? ColorSwatch::kModeRgb
                                         : ColorSwatch::kModeHsv);
        QWidget* control = FindControl(dialog.get(), row.control);
        ASSERT_NE(control, nullptr);
        if (row.kind == ValueKind::Picture) {
            EXPECT_EQ(control->accessibleName().toStdString(), row.caption);
            continue;
        }
        const QString tip = control->toolTip();
        EXPECT_NE(tip.indexOf(QString::fromStdString("--set " + key + "=")), -1) << tip.toStdString();
        if (row.field) {
            EXPECT_EQ(FindControl(dialog.get(), row.field)->toolTip(), tip);
        }
        QString caption;
        if (auto* check = qobject_cast<QAbstractButton*>(control)) caption = check->text();
        for (QLabel* label : control->parentWidget()->findChildren<QLabel*>())
            if (label->toolTip() == tip) caption = label->text();
        EXPECT_EQ(caption.toStdString(), row.caption);
    }
    // The Setting dialog's rows name its captions.
    SettingDialog settings(app.style, dialog->Settings(), dialog.get());
    QStringList texts;
    for (QWidget* w : settings.findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    }
    for (const ValueRow& row : kValueRows)
        if (row.kind == ValueKind::Setting) {
            EXPECT_TRUE(texts.contains(QString::fromLatin1(row.caption))) << row.caption;
        }
}

// Every style in the palette shows a picture of itself on the standard object; pictures are made once,
// kept in the cache folder and made again when their style file changes.
TEST_F(EditorFixture, StylePicturesAreMadeOnceAndKeptUntilTheStyleChanges) {
    auto* box = static_cast<PaletteBox*>(FindControl(dialog.get(), kIdStylePalette));
    ASSERT_GT(box->count(), 30);
    // They are made one at a time while the dialog waits for input.
    for (int i = 0; i < 10000 && box->PicturesMissing() > 0; ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_FALSE(box->itemIcon(i).isNull()) << box->itemText(i).toStdString();
    const std::string gold = module / "Style/Gold.as";
    StyleThumbnails& pictures = dialog->StylePictures();
    const QImage picture = pictures.Get(gold);
    ASSERT_EQ(picture.size(), QSize(64, 64));
    // Gold in the middle, nothing in the corners.
    const QColor middle = picture.pixelColor(32, 32), corner = picture.pixelColor(1, 1);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_GT(middle.red(), middle.blue() + 40);
    EXPECT_EQ(corner.alpha(), 0);
    const std::string cache = pictures.CachePath(gold);
    EXPECT_EQ(platform::FolderPart(cache), module / "Style") << "the palette's folder is writable";
    ASSERT_TRUE(std::filesystem::exists(cache));

    // The next opening reads the pictures; a changed style is rendered again.
    StyleThumbnails again(module.Path(), std::string(platform::FolderPart(cache)), 64);
    EXPECT_EQ(again.Get(gold), picture);
    EXPECT_EQ(again.Rendered(), 0);
    const auto later = std::filesystem::last_write_time(cache) + std::chrono::seconds(2);
    std::filesystem::last_write_time(gold, later);
    EXPECT_EQ(again.Get(gold), picture);
    EXPECT_EQ(again.Rendered(), 1);
    EXPECT_TRUE(again.Get(module / "Style/None.as").isNull());
}

// "?" without a browser to show the help page in tells where the page is, whether xdg-open is missing
// or reports that it found nothing to open the page with.
TEST_F(EditorFixture, HelpWithoutABrowserSaysWhereThePageIs) {
    const std::string page = module / "Shader.html";
    WriteFile(page, "<html></html>");
    std::filesystem::create_directory(module / "bin");
    WriteFile(module / "bin/xdg-open", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(module / "bin/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    for (const std::string& search : {std::string("/nonexistent"), module / "bin"}) {
        SCOPED_TRACE(search);
        setenv("PATH", search.c_str(), 1);
        const std::size_t shown = ui.shown.size();
        dialog->Command(kIdHelp);
        for (int i = 0; i < 1000 && ui.shown.size() == shown; ++i)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_EQ(ui.shown.size(), shown + 1);
        EXPECT_NE(ui.shown.back().text.find("No web browser"), std::string::npos);
        EXPECT_NE(ui.shown.back().text.find("\n" + page + "\n"), std::string::npos) << ui.shown.back().text;
    }
    setenv("PATH", path.c_str(), 1);
    std::filesystem::remove(page);
    dialog->Command(kIdHelp);
    EXPECT_EQ(ui.shown.back().text, "The help page is missing:\n" + page);
}

// A dragged slider repaints the preview as it moves while previews take less than a frame, once for the
// latest value however many moves came meanwhile; slower previews wait for the release.
TEST_F(EditorFixture, ADragRepaintsWhilePreviewsKeepUpAndOnlyWithTheLatestValue) {
    int64_t now = 0, cost = 5;
    std::vector<int> rendered;
    dialog->SetPreviewClock([&] { return now; });
    dialog->SetPreviewRenderer([&](Application& a, IMAGE&, IMAGE&, const Rect*) {
        rendered.push_back(a.style.Height);
        now += cost;
    });
    dialog->Tabs().ShowPage(0);
    ValueSlider* s = SliderOf(2003);
    const auto at = [s](int value) {
        const int range = s->MaxValue() - s->MinValue();
        return s->TrackLeft() +
               ((value - s->MinValue()) * (s->TrackRight() - s->TrackLeft()) + range - 1) / range;
    };
    using Heights = std::vector<int>;
    s->Track(at(10), 1, kPhaseAboutToChange);
    Settle();
    EXPECT_EQ(rendered, Heights({10}));
    for (int v : {20, 30, 40})  // moves that come before the dialog gets to them
        s->Track(at(v), 1, kPhaseChanging);
    Settle();
    EXPECT_EQ(rendered, Heights({10, 40}));
    s->Track(at(50), 1, kPhaseChanging);
    Settle();
    s->Track(at(50), 1, kPhaseFinished);
    Settle();
    EXPECT_EQ(rendered, Heights({10, 40, 50, 50}));

    rendered.clear();
    cost = 50;  // longer than a frame from now on
    s->Track(at(60), 1, kPhaseAboutToChange);
    Settle();
    for (int v : {70, 80}) {
        s->Track(at(v), 1, kPhaseChanging);
        Settle();
    }
    EXPECT_EQ(rendered, Heights({60})) << "the preview that took too long is the last while dragging";
    s->Track(at(80), 1, kPhaseFinished);
    Settle();
    EXPECT_EQ(rendered, Heights({60, 80}));
    EXPECT_EQ(app.style.Height, 80);
}

TEST_F(EditorFixture, AllGroupsLockedDisableMotionCaptureAndTheStylePalette) {
    EXPECT_TRUE(Enabled(kIdMotion));
    for (int i = 0; i < kPanelCount; ++i)
        dialog->Command(kIdLockFirst + i);
    EXPECT_FALSE(Enabled(kIdMotion));
    EXPECT_FALSE(Enabled(kIdCapture));
    EXPECT_FALSE(Enabled(kIdStylePalette));
    dialog->Command(kIdLockFirst + 2);
    EXPECT_TRUE(Enabled(kIdStylePalette));
}

TEST_F(EditorFixture, CancelSavesTheEditedStyleAndTheNextOpeningStartsFromIt) {
    Drag(2003, 37);
    const int edited = app.style.Height;
    dialog->Command(kIdCancel);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(host.writes, 0);
    app.style = DefaultStyleParameters();
    Open();
    EXPECT_EQ(app.style.Height, edited);
    EXPECT_EQ(SliderOf(2003)->Value(), edited);
}

TEST_F(EditorFixture, LoadAndSaveGoByTheExtension) {
    // A style file round trip.
    Drag(2003, 42);
    const int height = app.style.Height;
    dialog->SaveFile(QString::fromStdString(module / "mine.as"));
    EXPECT_NE(ReadFile(module / "mine.as").find("Height"), std::string::npos);
    EXPECT_EQ(dialog->StylePalette().GetPath(dialog->StylePalette().Current()), module / "mine.as");
    Drag(2003, 80);
    dialog->LoadFile(QString::fromStdString(module / "mine.as"));
    EXPECT_EQ(app.style.Height, height);
    // Palette lists: a style list read back into an emptied palette.
    const int styles = dialog->StylePalette().Count();
    dialog->SaveFile(QString::fromStdString(module / "list.as1"));
    dialog->StylePalette().Clear();
    dialog->LoadFile(QString::fromStdString(module / "list.as1"));
    EXPECT_EQ(dialog->StylePalette().Count(), styles);
    // Image palette lists, and the question before a locked group is replaced.
    dialog->SaveFile(QString::fromStdString(module / "textures.as2"));
    EXPECT_NE(ReadFile(module / "textures.as2").find("[TEXTURE]"), std::string::npos);
    dialog->Command(kIdLockFirst + 2);
    ui.QueueAnswer(platform::Answer::No);
    dialog->LoadFile(QString::fromStdString(module / "textures.as2"));
    EXPECT_TRUE(dialog->Locked(2)) << "No keeps the lock and cancels the load";
    ui.QueueAnswer(platform::Answer::Yes);
    dialog->LoadFile(QString::fromStdString(module / "textures.as2"));
    EXPECT_FALSE(dialog->Locked(2));
    dialog->SaveFile(QString::fromStdString(module / "environments.as3"));
    EXPECT_NE(ReadFile(module / "environments.as3").find("[FOREGROUND]"), std::string::npos);
    // A theme carries all three lists; a locked Texture page keeps its palette.
    dialog->SaveFile(QString::fromStdString(module / "theme.ass"));
    const int textures = dialog->TexturePalette().Count();
    dialog->StylePalette().Clear();
    dialog->TexturePalette().Clear();
    dialog->Command(kIdLockFirst + 2);
    dialog->LoadFile(QString::fromStdString(module / "theme.ass"));
    EXPECT_EQ(dialog->StylePalette().Count(), styles);
    EXPECT_EQ(dialog->TexturePalette().Count(), 1) << "locked: still only the None entry";
    dialog->Command(kIdLockFirst + 2);
    dialog->LoadFile(QString::fromStdString(module / "theme.ass"));
    EXPECT_EQ(dialog->TexturePalette().Count(), textures);
}

TEST_F(EditorFixture, OkRendersTheWholePictureAsARunWithoutTheDialog) {
    Drag(2003, 55);
    const StyleParameters style = app.style;
    dialog->Command(kIdOk);
    ASSERT_EQ(host.writes, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The same style rendered straight into a fresh run of the same picture.
    Application direct{module.Path()};
    int g = 0;
    ASSERT_EQ(direct.Open(&g, RunHost{{0, 0, 160, 120}, nullptr}), 1);
    PaintDisc(direct);
    direct.style = style;
    ASSERT_EQ(RenderImage(direct, *direct.colour, *direct.mask, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(host.written.ImageBytes(), direct.colour->ImageBytes());
    EXPECT_EQ(std::memcmp(host.written.Pixel(0, 0), direct.colour->Pixel(0, 0), direct.colour->ImageBytes()),
              0);
}

// Enter in a value field takes the number and stays in the dialog; Enter anywhere else is OK.
TEST_F(EditorFixture, EnterInAFieldCommitsTheValueAndEnterElsewhereIsOk) {
    dialog->Tabs().ShowPage(0);
    dialog->activateWindow();
    auto* field = static_cast<ValueField*>(FindControl(dialog.get(), 2005));  // Height
    struct Typed {
        const char* text;
        int value;
        const char* shown;
    };
    for (const Typed& t : {Typed{"42", 42, "42"}, Typed{"150", 100, "100"}, Typed{"", 1, "0"}}) {
        SCOPED_TRACE(t.text);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(t.text));
        QTest::keyClick(field, Qt::Key_Return);
        Settle();
        EXPECT_EQ(app.style.Height, t.value);
        EXPECT_EQ(field->text(), QString::fromLatin1(t.shown)) << "the text shows what was taken";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(host.writes, 0);
        EXPECT_TRUE(field->hasFocus());
    }
    auto* reverse = FindControl(dialog.get(), kIdReverse);
    reverse->setFocus();
    QTest::keyClick(reverse, Qt::Key_Return);
    EXPECT_EQ(host.writes, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(EditorFixture, NoObjectAsksWhetherToExplain) {
    struct FlatHost : DiscHost {
        using DiscHost::DiscHost;
        Application* a = nullptr;
        bool ReadImage() override {
            DiscHost::ReadImage();
            a->mask->Fill(255);
            a->wholeImage = true;
            return true;
        }
    } flat{app};
    flat.a = &app;
    dialog = std::make_unique<EditorDialog>(app, flat);
    const std::size_t shown = ui.shown.size();
    while (!dialog->StartUpDone())
        QApplication::processEvents();
    ASSERT_EQ(ui.shown.size(), shown + 1);
    EXPECT_NE(ui.shown.back().text.find("Object has not selected."), std::string::npos);
    EXPECT_EQ(ui.shown.back().buttons, platform::Buttons::YesNo);
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {
TEST_F(EditorFixture, ATypedValueRendersAPreview) {
    auto* slider = SliderOf(2105);
    for (int value : {200, 120, 200}) {
        const int before = dialog->PreviewsRendered();
        SendDialogMessage(dialog.get(), kMessageChange, kPhaseAboutToChange, 2105);
        EXPECT_TRUE(slider->SetValue(value, false));
        for (int i = 0; i < 50 && dialog->PreviewsRendered() == before; ++i)
            QApplication::processEvents();
        EXPECT_GT(dialog->PreviewsRendered(), before) << value;
    }
}
}  // namespace
}  // namespace editor

namespace editor {
namespace {

// Motion with a fixed seed, stepped by hand instead of by timer 2.
struct MotionFixture : EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        dialog->SetMotionClock([] { return 4242u; });
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            dialog->MotionTick();
        Settle();
    }
};

TEST_F(MotionFixture, MotionTwiceRestoresTheStyleFromBeforeItsStart) {
    const StyleParameters before = app.style;
    const int texture = dialog->TexturePalette().Current();
    dialog->Command(kIdMotion);
    EXPECT_TRUE(dialog->MotionRunning());
    EXPECT_TRUE(Enabled(kIdCapture));
    Ticks(70);  // past several keyframes, palette choices among them
    EXPECT_NE(app.style, before);
    dialog->Command(kIdMotion);
    EXPECT_FALSE(dialog->MotionRunning());
    EXPECT_FALSE(Enabled(kIdCapture));
    EXPECT_EQ(app.style, before);
    EXPECT_EQ(dialog->TexturePalette().Current(), texture);
}

TEST_F(MotionFixture, TheMotionButtonLooksPlainOnceMotionStops) {
    auto* m = static_cast<BitmapButton*>(FindControl(dialog.get(), kIdMotion));
    QTest::mouseClick(m, Qt::LeftButton);
    ASSERT_TRUE(dialog->MotionRunning());
    EXPECT_EQ(m->CurrentLook(), BitmapButton::kLookHighlight);
    QTest::mouseClick(m, Qt::LeftButton);  // stopped by the button itself, which keeps the focus
    ASSERT_FALSE(dialog->MotionRunning());
    EXPECT_EQ(m->CurrentLook(), BitmapButton::kLookNormal);
}

TEST_F(MotionFixture, CaptureKeepsTheStyleOnScreen) {
    const StyleParameters before = app.style;
    dialog->Command(kIdMotion);
    Ticks(23);
    const StyleParameters shown = dialog->MotionState().Shown();
    ASSERT_NE(shown.Length, before.Length);
    dialog->Command(kIdCapture);
    EXPECT_FALSE(dialog->MotionRunning());
    EXPECT_EQ(app.style.Length, shown.Length);
    EXPECT_EQ(app.style.ColorR, shown.ColorR);
    EXPECT_EQ(app.style.AngleH[kLightPrimary], shown.AngleH[kLightPrimary]);
    // The colour's hue, saturation and value follow the red, green and blue that motion drew.
    const ColorHSV hsv = ToHSV({shown.ColorR, shown.ColorG, shown.ColorB});
    EXPECT_EQ(app.style.ColorH, hsv.hue * 359 / 255);
    EXPECT_EQ(app.style.ColorV, hsv.value * 100 / 255);
    // Undo goes back to the style from before the start.
    dialog->Command(kIdUndo);
    EXPECT_EQ(app.style.Length, before.Length);
}

TEST_F(MotionFixture, LockingEveryGroupCapturesAndAStoppedModuleStopsTheTimer) {
    dialog->Command(kIdMotion);
    Ticks(5);
    for (int i = 0; i < kPanelCount; ++i)
        dialog->Command(kIdLockFirst + i);
    EXPECT_FALSE(dialog->MotionRunning());
    EXPECT_FALSE(Enabled(kIdMotion));
    EXPECT_FALSE(Enabled(kIdCapture));

    dialog->Command(kIdLockFirst);
    dialog->Command(kIdMotion);
    ASSERT_TRUE(dialog->MotionRunning());
    const int status = app.status;
    app.status = -1;
    dialog->MotionTick();
    EXPECT_FALSE(dialog->MotionRunning());
    app.status = status;
}

TEST_F(MotionFixture, CancelWhileRunningSavesTheStyleFromBeforeTheStart) {
    const int height = app.style.Height;
    dialog->Command(kIdMotion);
    Ticks(20);
    dialog->Command(kIdCancel);
    EXPECT_EQ(app.style.Height, height);
    dialog.reset();
    app.style.Height = 1;
    Open();
    EXPECT_EQ(app.style.Height, height);
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

TEST_F(EditorFixture, ThePickerAndTheBallFollowTheirSwitchesAndTheModeIsKept) {
    // "Image Color" takes the swatch, its sliders and their fields out of use.
    dialog->Tabs().ShowPage(1);
    dynamic_cast<QAbstractButton*>(FindControl(dialog.get(), kIdImageColor))->setChecked(true);
    dialog->Command(kIdImageColor);
    for (int id : {int(kIdColourPicker), 2105, 2107, 2108, 2110})
        EXPECT_FALSE(Enabled(id)) << id;
    dynamic_cast<QAbstractButton*>(FindControl(dialog.get(), kIdImageColor))->setChecked(false);
    dialog->Command(kIdImageColor);
    EXPECT_TRUE(Enabled(2109));
    // The ambient light has no direction to edit.
    dialog->Command(kIdAmbientLight);
    EXPECT_FALSE(Enabled(kIdDirection));
    EXPECT_FALSE(Enabled(kIdAngleHorizontal));
    dialog->Command(kIdSecondaryLight);
    EXPECT_TRUE(Enabled(kIdAngleVertical));
    EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(dialog.get(), kIdAngleHorizontal))->text(),
              QString::number(app.style.AngleH[kLightSecondary]));
    // "Reverse" turns the profile over at once.
    const uint8_t edge = dialog->Profile().Curve()[0];
    dynamic_cast<QAbstractButton*>(FindControl(dialog.get(), kIdReverse))->toggle();
    dialog->Command(kIdReverse);
    EXPECT_NE(dialog->Profile().Curve()[0], edge);
    // A click on the swatch switches the mode; the next opening starts in it.
    const int mode = dialog->Swatch().Mode();
    QTest::mouseClick(&dialog->Swatch(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(dialog->Swatch().Mode(), mode);
    dialog->Command(kIdCancel);
    dialog.reset();
    Open();
    EXPECT_NE(dialog->Swatch().Mode(), mode);
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

TEST_F(EditorFixture, SavedLocksKeepTheLockedGroupsAtTheirSavedValues) {
    app.style.SaveLock = 1;
    Drag(2003, 80);
    const int height = app.style.Height;
    ASSERT_NE(height, DefaultStyleParameters().Height);
    dialog->Command(kIdLockFirst);  // Shape
    dialog->Command(kIdCancel);
    // Every opening is a new process: the record starts at the defaults.
    dialog.reset();
    app.style = DefaultStyleParameters();
    Open();
    EXPECT_TRUE(dialog->Locked(0));
    EXPECT_EQ(app.style.Height, height);
    EXPECT_EQ(SliderOf(2003)->Value(), height);
    dialog->Command(kIdCancel);
    dialog.reset();
    StyleParameters saved = DefaultStyleParameters();
    StyleFileClient plain;
    ASSERT_TRUE(LoadStyleFile(app.stateFile, saved, app.stateFile, plain));
    EXPECT_EQ(saved.Height, height);
}

// Between the final render and its progress window: once the render has come to `at` percent, it is
// cancelled or fails.
struct PartWay : ProgressSink {
    ProgressSink* window = nullptr;
    int at = 50;
    bool fail = false;
    bool reached = false;
    void Post(int messageId, int value) override {
        window->Post(messageId, value);
        if (value < at || reached) return;
        reached = true;
        if (fail) throw -7;
        static_cast<ProgressWindow*>(window)->cancelFlag = 1;
    }
    void PumpMessages(int more) override { window->PumpMessages(more); }
};

TEST_F(EditorFixture, AnOkThatIsCancelledOrFailsLeavesThePictureForTheNextOk) {
    const struct {
        int at;
        bool fail;
    } cases[] = {{50, false}, {90, false}, {50, true}, {90, true}};
    for (const auto [at, fail] : cases) {
        SCOPED_TRACE(testing::Message() << (fail ? "failed at " : "cancelled at ") << at);
        dialog.reset();
        Open();
        app.style.Height = 55;
        app.style.Smooth = 40;  // the melt rewrites the mask
        const StyleParameters style = app.style;
        PartWay partWay;
        partWay.at = at;
        partWay.fail = fail;
        dialog->SetFinalRenderWrap([&partWay](ProgressSink* sink, const volatile int* cancel,
                                              const EditorDialog::FinalRenderCall& render) {
            partWay.window = sink;
            return render(&partWay, cancel);
        });
        const std::size_t shown = ui.shown.size();
        EXPECT_FALSE(dialog->FinalRenderAndClose());
        ASSERT_TRUE(partWay.reached);
        EXPECT_EQ(host.writes, 0);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(ui.shown.size(), shown + (fail ? 1 : 0)) << "a failure is told";
        EXPECT_EQ(app.status, kStatusOpen);
        // The buffers the previews read are the picture as the host gave it.
        Application painted{module.Path()};
        int pg = 0;
        ASSERT_EQ(painted.Open(&pg, RunHost{{0, 0, 160, 120}, nullptr}), 1);
        PaintDisc(painted);
        EXPECT_EQ(
            std::memcmp(app.colour->Pixel(0, 0), painted.colour->Pixel(0, 0), painted.colour->ImageBytes()),
            0);
        EXPECT_EQ(std::memcmp(app.mask->Pixel(0, 0), painted.mask->Pixel(0, 0), painted.mask->ImageBytes()),
                  0);
        Settle();

        dialog->SetFinalRenderWrap(nullptr);
        dialog->Command(kIdOk);
        ASSERT_EQ(host.writes, 1);
        host.writes = 0;
        // A clean OK: the same style rendered straight into a fresh run of the same picture.
        Application direct{module.Path()};
        int g = 0;
        ASSERT_EQ(direct.Open(&g, RunHost{{0, 0, 160, 120}, nullptr}), 1);
        PaintDisc(direct);
        direct.style = style;
        ASSERT_EQ(RenderImage(direct, *direct.colour, *direct.mask, nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(host.written.ImageBytes(), direct.colour->ImageBytes());
        EXPECT_EQ(
            std::memcmp(host.written.Pixel(0, 0), direct.colour->Pixel(0, 0), direct.colour->ImageBytes()),
            0);
    }
}

TEST_F(EditorFixture, WithoutTheMotionUiTheZoomButtonStays) {
    dialog->Settings().MotionUiDisp = 0;
    dialog->Command(kIdCancel);
    dialog.reset();
    Open();
    EXPECT_TRUE(FindControl(dialog.get(), kIdZoom)->isVisible());
    EXPECT_FALSE(FindControl(dialog.get(), kIdMotion)->isVisible());
    EXPECT_FALSE(FindControl(dialog.get(), kIdCapture)->isVisible());
}

TEST_F(EditorFixture, APreviewThatFailsGivesTheCursorBack) {
    dialog->SetPreviewRenderer([](Application&, IMAGE&, IMAGE&, const Rect*) { throw -7; });
    // An actual-size preview of an object this large shows the wait cursor while it renders.
    const Rect box = app.objectBox;
    app.objectBox = {0, 0, 600, 600};
    dialog->Command(kIdZoom);
    ASSERT_TRUE(dialog->Pane().ActualSize());
    const std::size_t shown = ui.shown.size();
    PostDialogMessage(dialog.get(), kMessagePreviewRequest, 0, 0);
    Settle();
    EXPECT_GT(ui.shown.size(), shown) << "the failure is told";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    app.objectBox = box;
    app.status = kStatusOpen;
}

TEST_F(EditorFixture, ALastStateThatCannotBeSavedIsToldWithTheFileAndTheReason) {
    dialog->Command(kIdCancel);
    dialog.reset();
    Open();
    ASSERT_EQ(chmod(app.stateFile.c_str(), 0444), 0);
    const std::size_t shown = ui.shown.size();
    dialog->Command(kIdCancel);
    ASSERT_EQ(ui.shown.size(), shown + 1);
    EXPECT_NE(ui.shown.back().text.find(app.stateFile), std::string::npos) << ui.shown.back().text;
    EXPECT_NE(ui.shown.back().text.find(std::strerror(EACCES)), std::string::npos) << ui.shown.back().text;
    chmod(app.stateFile.c_str(), 0644);
}

TEST_F(EditorFixture, UndoAndRedoKeepTheSettings) {
    Drag(2003, 30);
    const int earlier = app.style.Height;
    Drag(2003, 70);
    const int later = app.style.Height;
    // What OK in the Setting dialog writes into the record.
    app.style.EraseOut = 1;
    app.style.SaveLock = 1;
    app.style.ModeSize = 2;
    app.style.FixSize = 640;
    app.style.TexLocate = 1;
    std::snprintf(app.style.PathDefault, kPathBufferSize, "%s", (module / "work").c_str());
    const StyleParameters set = app.style;
    for (const int command : {int(kIdUndo), int(kIdRedo)}) {
        dialog->Command(command);
        EXPECT_EQ(app.style.Height, command == kIdUndo ? earlier : later);
        EXPECT_EQ(app.style.EraseOut, 1);
        EXPECT_EQ(app.style.SaveLock, 1);
        EXPECT_EQ(app.style.ModeSize, 2);
        EXPECT_EQ(app.style.FixSize, 640);
        EXPECT_EQ(app.style.TexLocate, 1);
        EXPECT_STREQ(app.style.PathDefault, set.PathDefault);
    }
}

TEST_F(MotionFixture, CapturingBeforeTheFirstTickKeepsTheStyleOnScreen) {
    enum Way { kCapture, kLockTheLast, kOk };
    for (const Way way : {kCapture, kLockTheLast, kOk}) {
        SCOPED_TRACE(way);
        if (way == kLockTheLast)
            for (int i = 0; i < kPanelCount - 1; ++i)
                dialog->Command(kIdLockFirst + i);
        dialog->Command(kIdMotion);
        ASSERT_TRUE(dialog->MotionRunning());
        const StyleParameters onScreen = app.style;
        dialog->Command(way == kCapture ? kIdCapture : way == kOk ? kIdOk : kIdLockFirst + kPanelCount - 1);
        EXPECT_FALSE(dialog->MotionRunning());
        EXPECT_EQ(app.style, onScreen);
        if (way == kLockTheLast)
            for (int i = 0; i < kPanelCount; ++i)
                dialog->Command(kIdLockFirst + i);
    }
    EXPECT_EQ(host.writes, 1);
}

TEST_F(MotionFixture, StoppingRestoresTheStyleFromBeforeTheStartAfterStepsDuringMotion) {
    for (const int stop : {int(kIdMotion), int(kIdCancel)}) {
        SCOPED_TRACE(stop);
        const StyleParameters before = app.style;
        dialog->Command(kIdMotion);
        Ticks(6);
        // A field taking the focus records an undo step of the frame on screen.
        SendDialogMessage(dialog.get(), kMessageChange, kPhaseAboutToChange, 2005);
        Ticks(6);
        dialog->Command(stop);
        EXPECT_EQ(app.style, before);
    }
    // Cancel saved the style from before the start as the last state.
    const int height = app.style.Height;
    dialog.reset();
    app.style.Height = 1;
    Open();
    EXPECT_EQ(app.style.Height, height);
}

}  // namespace
}  // namespace editor
