// The editor dialog: every field of the live style bound to a control on five pages, a live preview,
// undo and redo of whole styles, group locks, the three palettes, loading and saving, the Setting dialog
// and help. OK renders the whole picture with the progress window and hands it to the host; however the
// dialog closes, the style and the settings are saved into the last-state file.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/backup_dialog.h"
#include "editor/bevel_profile_view.h"
#include "editor/bitmap_button.h"
#include "editor/colour_picker.h"
#include "editor/light_direction.h"
#include "editor/motion.h"
#include "editor/palette_box.h"
#include "editor/preview_pane.h"
#include "editor/style_thumbnails.h"
#include "editor/tab_strip.h"
#include "editor/undo_history.h"
#include "editor/value_slider.h"
#include "engine/progress_monitor.h"
#include "filter/application.h"
#include "filter/module_dialogs.h"
#include "library/image_palette.h"
#include "library/palette_list.h"
#include "library/settings.h"
#include "library/style_file.h"

namespace editor {

// Control ids of the dialog.
enum EditorControl {
    kIdOk = 1,
    kIdCancel = 2,
    kIdPreview = 1300,
    kIdUndo = 1301,
    kIdRedo = 1302,
    kIdLoad = 1303,
    kIdSave = 1304,
    kIdSetting = 1305,
    kIdHelp = 1306,
    kIdZoom = 1350,
    kIdMotion = 1352,
    kIdCapture = 1353,
    kIdStyleAdd = 1400,
    kIdStyleDelete = 1401,
    kIdFrame = 1500,
    kIdStatus = 1501,
    kIdTabs = 1502,
    kIdLockFirst = 1600,
    kIdStylePalette = 1702,
    kIdProfile = 2000,
    kIdReverse = 2019,
    kIdImageColor = 2100,
    kIdColourPicker = 2101,
    kIdTexturePalette = 2200,
    kIdTextureAdd = 2201,
    kIdTextureDelete = 2202,
    kIdEnvironmentPalette = 2300,
    kIdEnvironmentAdd = 2301,
    kIdEnvironmentDelete = 2302,
    kIdDirection = 2400,
    kIdAngleVertical = 2403,
    kIdAngleHorizontal = 2404,
    kIdIntensity = 2406,
    kIdPrimaryLight = 2408,
    kIdSecondaryLight = 2409,
    kIdAmbientLight = 2410,
    kIdShadowPrimary = 2706,
    kIdShadowSecondary = 2707,
};

// The groups a lock keeps, in the order of the pages.
constexpr int kPanelCount = 5;

class EditorDialog : public QDialog, public PaletteHost, public StyleFileClient, public MotionPalettes {
  public:
    EditorDialog(Application& app, EditorHost& host, QWidget* parent = nullptr);
    ~EditorDialog() override;

    // PaletteHost: the palettes' notices arrive as the dialog's change messages.
    void SendNotice(int phase, int controlId) override;
    void PostNotice(int phase, int controlId) override;
    // StyleFileClient: a locked group keeps its values; a loaded style's name and every control follow.
    bool PanelLocked(StylePanel panel) const override;
    void SetCurrentStyleName(const std::string& name) override;
    void Refresh() override;
    // MotionPalettes: the texture and environment palettes' items.
    int Count(bool texture) const override;
    std::string Path(bool texture, int index) const override;

    // The pieces, for tests and the screenshot tool.
    UndoHistory& History() { return history_; }
    PreviewPane& Pane() { return *pane_; }
    TabStrip& Tabs() { return *tabs_; }
    PaletteList& StylePalette() { return stylePalette_; }
    ImagePalette& TexturePalette() { return texturePalette_; }
    ImagePalette& EnvironmentPalette() { return environmentPalette_; }
    EditorSettings& Settings() { return settings_; }
    bool Locked(int panel) const { return locks_[panel]; }
    void SetLocked(int panel, bool locked);
    int LightChannel() const { return channel_; }
    void SelectLight(int channel);
    int PreviewsRendered() const { return previewsRendered_; }
    BevelProfileView& Profile() { return *profile_; }
    ColorSwatch& Swatch() { return *swatch_; }
    LightDirectionControl& Ball() { return *ball_; }
    StyleThumbnails& StylePictures() { return *styleThumbnails_; }

    // Motion: start ("M" while stopped), stop with or without restoring the style from before the
    // start, capture the style on screen ("C"), and one tick of timer 2.
    void StartMotion();
    void StopMotion(bool restore);
    void CaptureMotion();
    void MotionTick();
    bool MotionRunning() const { return motionRunning_; }
    const Motion& MotionState() const { return motion_; }
    // The clock that seeds the generator (calendar seconds unless a test sets another).
    void SetMotionClock(std::function<uint32_t()> clock) { motionClock_ = std::move(clock); }
    bool StartUpDone() const { return startUpDone_; }

    // The commands of the buttons, as a click runs them.
    void Command(int id);
    void RecordUndoStep(bool keepPaletteChoice = false);
    void Undo();
    void Redo();
    // Loads or saves `path` by its extension, as the Load and Save buttons do after their file dialogs.
    void LoadFile(const QString& path);
    void SaveFile(const QString& path);
    // Opens the Backup or Restore dialog for `path`; true when it finished its work.
    bool RunPackDialog(BackupDialog::Mode mode, const std::string& path);
    // Tests run the pack dialogs themselves (instead of a modal exec) and answer its clashes.
    void SetPackDialogRunner(std::function<bool(BackupDialog&)> runner, AskClash answers = {}) {
        packDialogRunner_ = std::move(runner);
        packAnswers_ = std::move(answers);
    }
    // OK's final render; false when it was cancelled or failed (the dialog stays open over the picture
    // as it was before the render).
    bool FinalRenderAndClose();
    // Tests put themselves between the final render and its progress window (to cancel or fail it part
    // way), and replace the preview's render.
    using FinalRenderCall = std::function<int(ProgressSink*, const volatile int*)>;
    void SetFinalRenderWrap(
        std::function<int(ProgressSink*, const volatile int*, const FinalRenderCall&)> wrap) {
        finalRenderWrap_ = std::move(wrap);
    }
    void SetPreviewRenderer(std::function<void(Application&, IMAGE&, IMAGE&, const Rect*)> render) {
        previewRender_ = std::move(render);
    }
    // The milliseconds clock that times previews (a steady clock unless a test sets another).
    void SetPreviewClock(std::function<int64_t()> clock) { previewClock_ = std::move(clock); }
    // Updates which controls are usable.
    void UpdateEnabledStates();

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    struct Slider {
        ValueSlider* slider;
        ValueField* field;
        QLabel* label;
    };

    void BuildTemplate();
    void BindControls();
    void OnStartUpTimer();
    // The layer carries its own transparency, as the object or under a selection.
    bool LayerHasTransparency() const { return app_.objectIsTransparency || app_.layerAlpha.HasContent(); }
    void OnChange(int phase, int controlId);
    void RenderPreview();
    // Shows the style an undo or redo step put into the live record.
    void ShowHistoryStep();
    void RequestPreview();
    bool AskUnlock(std::initializer_list<int> panels);
    void SaveLastState();
    void FinalRenderFailed(int code);
    // Copies of the colour and mask buffers, put back when the final render does not complete.
    class SourceKept {
      public:
        SourceKept(IMAGE& colour, IMAGE& mask);
        ~SourceKept();
        bool completed = false;

      private:
        IMAGE& colour_;
        IMAGE& mask_;
        IMAGE colourCopy_, maskCopy_;
    };
    void RunSettingDialog();
    // Opens the help page at `context` in the user's browser; when none can show it, tells where the
    // page is, so that it can be opened by hand.
    void ShowHelp(int context);
    void TellWhereHelpIs();
    void AddStyles();
    void AddImages(ImagePalette& palette, PaletteBox* box, std::string& folder, int32_t& filter,
                   bool texture);
    void SyncPalettes();
    // Every value control's tooltip: what its field does and its command-line key, for the light
    // channel and colour form shown now.
    void UpdateValueTips();
    // The status line names the style file the live values were loaded from.
    void ShowStyleName();
    // The style palette chooses the item of the style file just loaded (none when it is not listed).
    void ChooseLoadedStyle();
    QString ChooseFile(bool save);

    // Building blocks of the template, positions in dialog units.
    // A slider row: label, slider and field; `field` may be a field of a special kind.
    Slider AddSlider(QWidget* page, int y, const char* caption, int sliderId, int fieldId, int labelId,
                     ValueField* field = nullptr, int labelX = 8, int sliderX = 74,
                     ValueSlider* slider = nullptr);
    QCheckBox* AddCheck(QWidget* page, int x, int y, int w, const char* caption, int id);
    BitmapButton* AddButton(QWidget* parent, int x, int y, int w, int h, int id, int glyph);

    Application& app_;
    EditorHost& host_;
    UndoHistory history_;
    std::array<bool, kPanelCount> locks_{};
    int channel_ = 2;
    int previewsRendered_ = 0;
    bool startUpDone_ = false;
    bool closing_ = false;
    bool previewWaits_ = false;      // asked for while the document rendered; rendered after it
    bool previewRequested_ = false;  // a preview request is on its way
    int64_t lastPreviewMs_ = 0;      // how long the last preview took
    std::function<int64_t()> previewClock_;
    EditorSettings settings_;

    PaletteList stylePalette_;
    ImagePalette texturePalette_;
    ImagePalette environmentPalette_;

    std::unique_ptr<StyleThumbnails> styleThumbnails_;
    PreviewPane* pane_ = nullptr;
    TabStrip* tabs_ = nullptr;
    PaletteBox* styleBox_ = nullptr;
    PaletteBox* textureBox_ = nullptr;
    PaletteBox* environmentBox_ = nullptr;
    QLabel* status_ = nullptr;
    BevelProfileView* profile_ = nullptr;
    ColorSwatch* swatch_ = nullptr;
    std::array<ColorSlider*, 3> colourSliders_{};
    std::array<QLabel*, 3> colourLabels_{};
    LightDirectionControl* ball_ = nullptr;
    ValueSlider* intensity_ = nullptr;
    std::vector<Slider> sliders_;
    QTimer startUpTimer_;
    std::function<bool(BackupDialog&)> packDialogRunner_;
    AskClash packAnswers_;
    QTimer motionTimer_;
    Motion motion_{ModuleMotionMemory()};
    bool motionRunning_ = false;
    std::function<uint32_t()> motionClock_;
    StyleParameters motionStart_;  // the style from before motion started
    std::function<int(ProgressSink*, const volatile int*, const FinalRenderCall&)> finalRenderWrap_;
    std::function<void(Application&, IMAGE&, IMAGE&, const Rect*)> previewRender_;
};

}  // namespace editor
