// Writes a picture of every control of the editor's ground and of the about box, the progress window and
// a message box into the folder given as the first argument, so that people can look at them.
// Usage: editor_screenshots OUTPUT_FOLDER [MODULE_FOLDER]
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolTip>
#include <cstdio>

#include "editor/about_box.h"
#include "editor/backup_dialog.h"
#include "editor/bitmap_button.h"
#include "editor/control_ids.h"
#include "editor/dialog_units.h"
#include "editor/editor_dialog.h"
#include "editor/glyphs.h"
#include "editor/palette_box.h"
#include "editor/preview_pane.h"
#include "editor/progress_window.h"
#include "editor/setting_dialog.h"
#include "editor/tab_strip.h"
#include "editor/value_slider.h"
#include "filter/render_driver.h"
#include "library/style_file.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"
#include "testdata/module_copy.h"

using namespace editor;

namespace {

// The output folder, set once in main before any Save.
QString g_folder;

// grab() paints the widget as it stands now; a failed write is reported on stderr and the program
// goes on.
void Save(QWidget& w, const char* name) {
    const QString path = QDir(g_folder).filePath(QString::fromLatin1(name));
    if (!w.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The widget drawn at twice the scale, as on a high-density screen.
void SaveScaled(QWidget& w, const char* name) {
    // Twice the logical size in pixels, with a ratio of 2, lets render() draw in logical
    // coordinates at four device pixels per logical pixel: a 100x50 widget gives a 200x100 image.
    QPixmap picture(w.size() * 2);
    picture.setDevicePixelRatio(2);
    // Transparent, so any area the widget leaves unpainted stays empty.
    picture.fill(Qt::transparent);
    w.render(&picture);
    const QString path = QDir(g_folder).filePath(QString::fromLatin1(name));
    if (!picture.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// One labelled slider row in dialog units: label, slider, field.
struct SliderRow {
    ValueSlider* slider;
    ValueField* field;
};
// Uses three consecutive ids: id-1 for the label, id for the slider and id+1 for the field. The
// field and label ids are also passed to the slider's Init.
SliderRow AddSliderRow(QWidget* page, const DialogUnits& du, int y, const char* caption, int id,
                       int32_t* value, int lo, int hi) {
    auto* label = new QLabel(QString::fromLatin1(caption), page);
    label->setGeometry(du.Rect(8, y, 52, 9));
    SetControlId(label, id - 1);
    auto* slider = new ValueSlider(page);
    slider->setGeometry(du.Rect(62, y + 2, 100, 5));
    SetControlId(slider, id);
    auto* field = new ValueField(page);
    field->setGeometry(du.Rect(166, y - 1, 24, 11));
    SetControlId(field, id + 1);
    // The field is linked to the slider before Init sets the value and range.
    field->SetSlider(slider);
    slider->Init(value, lo, hi, id + 1, id - 1, 0);
    return {slider, field};
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a QT_QPA_PLATFORM that is already set; otherwise drawing is
    // offscreen and no display is needed. It must be set before QApplication is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_screenshots OUTPUT_FOLDER [MODULE_FOLDER]\n");
        // Exit code 2 for a missing output folder.
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    QDir().mkpath(g_folder);
    // Without a second argument, the build's binary folder serves as the module folder.
    const std::string moduleFolder = argc > 2 ? argv[2] : SHEENOVA_BIN_DIR;
    RegisterGlyphs();
    // ScopedUi installs the scripted UI for the rest of main.
    platform::ScriptedUi quiet;
    platform::ScopedUi scope(&quiet);

    // Sliders with their labels and fields, one disabled.
    {
        QWidget panel;
        const DialogUnits du(panel.font());
        // Static storage keeps the values alive for as long as the sliders hold their addresses.
        static int32_t values[] = {40, -25, 100, 0, 255};
        const char* captions[] = {"Size", "Bump", "Color", "Hue", "v"};
        const int ranges[][2] = {{0, 100}, {-100, 100}, {0, 100}, {-100, 100}, {0, 255}};
        // Rows are 14 dialog units apart and ids step by 3, so row i uses ids 2215+3i to 2217+3i;
        // row 0 uses 2215 to 2217.
        for (int i = 0; i < 5; ++i)
            AddSliderRow(&panel, du, 6 + i * 14, captions[i], 2216 + i * 3, &values[i], ranges[i][0],
                         ranges[i][1]);
        // The height covers five rows starting at y 6, plus 2 units of margin.
        panel.resize(du.X(198), du.Y(6 + 5 * 14 + 2));
        // The slider of the last row, id 2228, is drawn disabled.
        FindControl(&panel, 2216 + 4 * 3)->setEnabled(false);
        panel.show();
        Save(panel, "value-sliders.png");
    }

    // Every glyph button in its looks: normal, latched, focused, disabled.
    {
        QWidget panel;
        const int ids[] = {1107, 1112, 1101, 1106, 1108, 1109, 1105, 1102, 1110, 1100, 1104, 1111};
        const int side = 24, gap = 6;
        // Each row is one look: 0 normal, 1 latched, 2 focused, 3 disabled. Each column is one of
        // the twelve glyph ids.
        for (int look = 0; look < 4; ++look)
            for (int i = 0; i < 12; ++i) {
                auto* b = new BitmapButton(&panel);
                b->setGeometry(gap + i * (side + gap), gap + look * (side + gap), side, side);
                b->SetGlyph(ids[i]);
                if (look == 1) b->SetChecked(true);
                if (look == 3) b->setEnabled(false);
            }
        panel.resize(gap + 12 * (side + gap), gap + 4 * (side + gap));
        panel.show();
        // The third row shows the focused look.
        for (BitmapButton* b : panel.findChildren<BitmapButton*>())
            if (b->y() == gap + 2 * (side + gap)) b->setFocus();
        Save(panel, "bitmap-buttons.png");
    }

    // The preview pane over a rendered style, and the tab strip with its five pages beside it.
    Application run{moduleFolder};
    int globals = 0;
    // When the disc run fails to open, the preview and tab pictures are left out.
    if (OpenDiscRun(run, &globals, 900)) {
        StyleFileClient client;
        // Loads the Gold style into the run before anything is rendered.
        LoadStyleFile(moduleFolder + "/Style/Gold.as", run.style, run.stateFile, client);
        QWidget dialog;
        const DialogUnits du(dialog.font());
        auto* pane = new PreviewPane(&dialog);
        pane->setGeometry(du.Rect(7, 7, 210, 210));
        SetControlId(pane, 1300);
        auto* strip = new TabStrip(&dialog);
        SetControlId(strip, 1502);
        strip->Init(&dialog, 1300, 1500, 1501);
        const char* tabs[] = {" Shape", " Material", " Texture", " Environment", " Lighting"};
        static int32_t page[5][3] = {{50, 60, 30}, {70, 20, 10}, {40, 0, 100}, {25, 50, 75}, {100, 35, 80}};
        const char* rows[5][3] = {{"Bevel", "Height", "Melt"},
                                  {"Transparency", "Mirror surface", "Refraction"},
                                  {"Size", "Curvature", "Bump"},
                                  {"Weight", "Size", "Contrast"},
                                  {"Light Intensity", "Shadow Weight", "Distance"}};
        // Each page gets a hidden label tab (1508+i), a frame (1503+i), a lock button (1600+i) and
        // a body (2900+i) holding three slider rows, whose slider ids are 3001+10i+3r.
        for (int i = 0; i < 5; ++i) {
            auto* tab = new QLabel(QString::fromLatin1(tabs[i]), &dialog);
            SetControlId(tab, 1508 + i);
            tab->hide();
            auto* frame = new PageFrame(&dialog);
            SetControlId(frame, 1503 + i);
            frame->setGeometry(du.Rect(224, 22, 198, 195));
            auto* lock = new BitmapButton(&dialog);
            SetControlId(lock, 1600 + i);
            lock->SetGlyph(kGlyphLock);
            lock->setGeometry(du.Rect(406, 26, 12, 12));
            strip->AddPage(1508 + i, 1503 + i, 1600 + i);
            auto* body = new QWidget(&dialog);
            body->setGeometry(du.Rect(226, 40, 194, 60));
            SetControlId(body, 2900 + i);
            for (int r = 0; r < 3; ++r)
                AddSliderRow(body, du, 4 + r * 16, rows[i][r], 3000 + i * 10 + r * 3 + 1, &page[i][r], 0,
                             100);
            strip->AddPageControl(2900 + i);
        }
        // The lock of the third page is drawn latched.
        static_cast<BitmapButton*>(FindControl(&dialog, 1602))->SetChecked(true);
        strip->Layout();
        dialog.resize(du.X(430), du.Y(224));
        // Index 1 is the second page, Material.
        strip->ShowPage(1);
        dialog.show();
        pane->SetSource(run.colour.get(), run.mask.get(), true);
        pane->BeginDrawing();
        // Renders the whole picture into the pane's targets between BeginDrawing and EndDrawing,
        // with no sink and no cancel flag.
        RenderImage(run, pane->TargetColour(), pane->TargetMask(), nullptr, nullptr, nullptr);
        pane->EndDrawing();
        Save(dialog, "preview-and-tabs.png");
        // The second picture uses the pane's other mode and passes the pane's Window rect to the
        // render.
        pane->SetMode(true);
        pane->BeginDrawing();
        const Rect window = pane->Window();
        RenderImage(run, pane->TargetColour(), pane->TargetMask(), &window, nullptr, nullptr);
        pane->EndDrawing();
        Save(*pane, "preview-actual-size.png");
    }

    {
        ProgressWindow progress;
        // The value is posted, then delivered by sendPostedEvents before the grab, so the bar
        // shows 62.
        progress.Post(kRenderProgressMessage, 62);
        QCoreApplication::sendPostedEvents();
        progress.show();
        Save(progress, "progress-window.png");
    }
    {
        AboutBox about(QStringLiteral("Shader.html"), QStringLiteral("Style"));
        about.show();
        {
            // The first hot spot drawn lit, as the pointer over it shows it.
            QMouseEvent move(QEvent::MouseMove, QPointF(about.HotSpots()[0].rect.center()),
                             QPointF(about.HotSpots()[0].rect.center()), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            // sendEvent delivers the move at once, so the hot spot is already lit when the box is
            // grabbed.
            QCoreApplication::sendEvent(&about, &move);
        }
        Save(about, "about-box.png");
    }
    {
        QMessageBox box(
            QMessageBox::Warning, QString::fromUtf8("Sheenova-Shader"),
            QStringLiteral("Object has not selected. \n Please specfy the object domain with selected "
                           "area or Information of transmission on the Host Application. \n Do you "
                           "want to display the explanation?"),
            QMessageBox::Yes | QMessageBox::No);
        // show() rather than exec(), so the box is grabbed without entering a modal loop.
        box.show();
        Save(box, "message-box.png");
    }
    // The editor dialog over a picture with one round object, every page, with the shipped Gold style.
    {
        // Works on a copy of the module folder, and the pack path below lies inside that copy.
        ModuleCopy module(moduleFolder);
        Application editorRun{module.Path()};
        int runGlobals = 0;
        // Only a result of 1 counts as opened; any other result skips every editor picture.
        if (editorRun.Open(&runGlobals, RunHost{{0, 0, 1200, 900}, nullptr}) == 1) {
            DiscHost host(editorRun);
            EditorDialog dialog(editorRun, host);
            dialog.show();
            // Spins the event loop until start-up is done and at least one preview has been
            // rendered.
            while (!dialog.StartUpDone() || dialog.PreviewsRendered() == 0)
                QCoreApplication::processEvents();
            // The index of Gold.as in the style palette, or 0 when it is not there.
            const int gold = [&] {
                for (int i = 0; i < dialog.StylePalette().Count(); ++i)
                    if (dialog.StylePalette().GetFileName(i) == "Gold.as") return i;
                return 0;
            }();
            dialog.StylePalette().UserSelect(gold);
            const int before = dialog.PreviewsRendered();
            auto* styleBox = static_cast<PaletteBox*>(FindControl(&dialog, 1702));
            // Waits for a new preview and for every picture in the style box.
            while (dialog.PreviewsRendered() == before || styleBox->PicturesMissing() > 0)
                QCoreApplication::processEvents();
            const char* names[] = {"shape", "material", "texture", "environment", "lighting"};
            for (int page = 0; page < 5; ++page) {
                dialog.Tabs().ShowPage(page);
                QCoreApplication::processEvents();
                const std::string name =
                    std::string("editor-") + std::to_string(page + 1) + "-" + names[page] + ".png";
                Save(dialog, name.c_str());
            }
            // The Shape page with the tooltip of the Bevel slider (the longest description) over it, as
            // the pointer resting on the slider shows it.
            {
                dialog.Tabs().ShowPage(0);
                QWidget* bevel = FindControl(&dialog, 2001);
                // Anchors the tip at the slider's bottom centre, in global coordinates.
                const QPoint at = bevel->mapToGlobal(QPoint(bevel->width() / 2, bevel->height()));
                QToolTip::showText(at, bevel->toolTip(), bevel);
                QCoreApplication::processEvents();
                // The tooltip is a top-level window of its own, so it is painted onto the dialog's
                // grab at its position relative to the dialog.
                QPixmap picture = dialog.grab();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->inherits("QTipLabel") && w->isVisible()) {
                        QPainter painter(&picture);
                        painter.drawPixmap(w->pos() - dialog.mapToGlobal(QPoint(0, 0)), w->grab());
                    }
                QToolTip::hideText();
                const QString path = QDir(g_folder).filePath(QStringLiteral("editor-tooltip.png"));
                if (!picture.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            }
            // The style palette's first list, the Style folder by name, each style with its picture.
            styleBox->showPopup();
            QCoreApplication::processEvents();
            // The popup list lives in a separate window, and that window is what gets saved.
            Save(*styleBox->view()->window(), "editor-styles.png");
            styleBox->hidePopup();
            // The three drawn controls close up at twice the scale, the colour picker in both modes.
            dialog.Tabs().ShowPage(0);
            SaveScaled(dialog.Profile(), "control-bevel-profile-2x.png");
            dialog.Tabs().ShowPage(4);
            SaveScaled(dialog.Ball(), "control-light-ball-2x.png");
            dialog.Tabs().ShowPage(1);
            QWidget* material = dialog.Swatch().parentWidget();
            SaveScaled(*material, "control-colour-picker-hsv-2x.png");
            // The RGB mode is shown for its picture, then HSV is set back.
            dialog.Swatch().SetMode(ColorSwatch::kModeRgb);
            dialog.Swatch().Show();
            SaveScaled(*material, "control-colour-picker-rgb-2x.png");
            dialog.Swatch().SetMode(ColorSwatch::kModeHsv);
            // A few motion frames with a fixed seed, one keyframe every other tick.
            dialog.Settings().MotionDevide = 0;
            // The motion clock always returns the same value, so the frames come out the same on
            // every run.
            dialog.SetMotionClock([] { return 2026u; });
            dialog.Command(kIdMotion);
            dialog.Tabs().ShowPage(0);
            for (int frame = 1; frame <= 3; ++frame) {
                // Three ticks per frame, then a wait for a newly rendered preview before the frame
                // is saved.
                for (int tick = 0; tick < 3; ++tick)
                    dialog.MotionTick();
                const int rendered = dialog.PreviewsRendered();
                while (dialog.PreviewsRendered() == rendered)
                    QCoreApplication::processEvents();
                const std::string name = "editor-motion-" + std::to_string(frame) + ".png";
                Save(dialog, name.c_str());
            }
            dialog.Command(kIdMotion);
            SettingDialog settings(editorRun.style, dialog.Settings(), &dialog);
            settings.show();
            Save(settings, "setting-dialog.png");
            const PackContext pack{
                dialog.StylePalette(), dialog.TexturePalette(), dialog.EnvironmentPalette(),
                editorRun.styleFolder, editorRun.textureFolder, editorRun.foregroundFolder,
                editorRun.style,       dialog.Settings()};
            const std::string packPath = module / "Summer.asz";
            {
                BackupDialog backup(BackupDialog::Mode::Backup, packPath, pack, &dialog);
                backup.show();
                Save(backup, "backup-dialog.png");
                // Run() is called only after the picture is taken, and before the restore dialog
                // opens on the same pack path.
                backup.Run();
            }
            {
                BackupDialog restore(BackupDialog::Mode::Restore, packPath, pack, &dialog);
                restore.show();
                Save(restore, "restore-dialog.png");
            }
            {
                ExistingFileDialog existing("Granite.png", "Image", &dialog);
                existing.show();
                Save(existing, "existing-file-dialog.png");
            }
            // A shipped theme fills the three palettes with one family of styles and their pictures.
            dialog.LoadFile(QString::fromStdString(editorRun.styleFolder + "/Metals.ass"));
            const int loaded = dialog.PreviewsRendered();
            while (dialog.PreviewsRendered() == loaded || styleBox->PicturesMissing() > 0)
                QCoreApplication::processEvents();
            dialog.Tabs().ShowPage(3);
            QCoreApplication::processEvents();
            Save(dialog, "editor-theme-metals.png");
            // qobject_cast gives null if control 1702 is not a combo box, and the popup picture is
            // then skipped.
            if (auto* styles = qobject_cast<QComboBox*>(FindControl(&dialog, 1702))) {
                styles->showPopup();
                QCoreApplication::processEvents();
                Save(*styles->view()->window(), "editor-theme-metals-styles.png");
                styles->hidePopup();
            }
            // Closes the editor dialog before it goes out of scope.
            dialog.reject();
        }
    }
    std::printf("screenshots in %s\n", qPrintable(g_folder));
    return 0;
}
