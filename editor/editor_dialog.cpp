/*
 * Builds and runs the editor's main dialog. The constructor lays out every control in dialog
 * units, binds them to the live style record app_.style, and restores the settings and the last
 * state. Edits arrive as change messages in three phases: about-to-change records an undo step,
 * changing may request a preview while previews are quick, and finished loads a chosen style or
 * syncs palettes before requesting one. Preview requests are posted and coalesced so that only one
 * waits. Motion rewrites the record on a timer until it is stopped, restoring the starting style,
 * or captured. OK renders with the source buffers kept for rollback, and done saves the state
 * once.
 */
#include "editor/editor_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "editor/control_ids.h"
#include "editor/dialog_messages.h"
#include "editor/dialog_units.h"
#include "editor/file_filters.h"
#include "editor/glyphs.h"
#include "editor/progress_window.h"
#include "editor/setting_dialog.h"
#include "editor/string_messages.h"
#include "editor/system_colours.h"
#include "editor/value_rows.h"
#include "filter/render_driver.h"
#include "filter/state_file.h"
#include "filter/strings.h"
#include "filter/style_fields.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace editor {

namespace {

// The start-up work runs from the event loop 10 ms after construction, not inside the constructor.
constexpr int kStartUpTimerMs = 10;
// While it runs, motion advances one step every 100 ms.
constexpr int kMotionTimerMs = 100;
// A frame at 30 frames a second: previews quicker than this follow a dragged control.
constexpr int64_t kLivePreviewFrameMs = 1000 / 30;
constexpr int kStringNoObject = 909;
constexpr int kStringUnlock = 908;
constexpr int kHelpContextObject = 1000;
// The side of the style pictures as they are made and kept; the boxes draw them smaller.
constexpr int kStyleThumbnailSide = 64;

// Page geometry in dialog units: the frames' place and the columns of a slider row.
constexpr int kPageX = 318, kPageY = 58, kPageWidth = 289, kPageHeight = 252;
constexpr int kLabelX = 8, kLabelWidth = 64, kSliderX = 74, kSliderWidth = 150, kFieldX = 230,
              kFieldWidth = 30;

// Asks a yes/no question from the string table, with No as the default answer.
platform::Answer Ask(int stringId) {
    return ShowStringMessage(stringId, "", platform::Buttons::YesNo, platform::Answer::No);
}

// Shows an OK-only warning box titled with the product name.
void Tell(const std::string& text) {
    platform::Ui().ShowMessage({text, FilterString(kStringProductTitle), platform::Buttons::Ok,
                                platform::Icon::Exclamation, platform::Answer::Ok});
}

// Lower-cases byte by byte, for comparing file extensions. The cast to unsigned char keeps
// std::tolower defined for bytes above 127.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The caption of a control from the value table: of the row for `key` when one is given.
const char* Caption(int control, std::string_view key = {}) {
    // With a key, the row for that field is used. An unknown control gives an empty caption rather
    // than null.
    const ValueRow* row = FindValueRow(control, key);
    return row ? row->caption : "";
}

// Where a light channel's numbers live.
int32_t* LightValue(StyleParameters& s, int channel) {
    // Light is indexed by channel, the same index SelectLight receives.
    return &s.Light[channel];
}

// Listens on the reading end of a pipe, which it closes when it goes.
class PipeWatch : public QSocketNotifier {
  public:
    PipeWatch(int descriptor, QObject* parent) : QSocketNotifier(descriptor, QSocketNotifier::Read, parent) {}
    // Destroying the watch closes the pipe, so deleteLater both stops listening and releases the
    // descriptor.
    ~PipeWatch() override { ::close(Descriptor()); }
    int Descriptor() const { return int(socket()); }
};

// The tooltip of a control that edits `field`: what the value does, from the field table, and the key
// and range the command line takes for it (as `shaderhost keys` lists them).
QString ValueTip(const StyleField& field) {
    // The description gets its first letter capitalised and is escaped for HTML. A field ranging
    // -100 to 100 ends its tip with "--set name=-100..100"; a 0-to-1 field shows "0 or 1".
    QString what = QString::fromUtf8(field.description);
    if (!what.isEmpty()) what[0] = what[0].toUpper();
    const QString range = field.minimum == 0 && field.maximum == 1
                              ? QStringLiteral("0 or 1")
                              : QStringLiteral("%1..%2").arg(field.minimum).arg(field.maximum);
    return QStringLiteral("<p>%1.</p><p style=\"white-space:pre\"><b>Command line:</b> --set %2=%3</p>")
        .arg(what.toHtmlEscaped(), QString::fromUtf8(field.name), range);
}

}  // namespace

// Glyphs are registered before BuildTemplate creates the buttons, and the palettes get their host
// before boxes are built on them. BuildTemplate comes before BindControls because binding finds
// each control by its id. The clocks and the preview renderer are kept as function members and
// always called through them; the motion clock counts seconds, the preview clock milliseconds of
// steady time.
EditorDialog::EditorDialog(Application& app, EditorHost& host, QWidget* parent)
    : QDialog(parent), app_(app), host_(host) {
    setWindowTitle(QString::fromUtf8(FilterString(kStringProductTitle)));
    setWindowIcon(ProgramIcon());
    RegisterGlyphs();
    stylePalette_.SetHost(this, kIdStylePalette);
    texturePalette_.SetHost(this, kIdTexturePalette);
    environmentPalette_.SetHost(this, kIdEnvironmentPalette);
    BuildTemplate();
    BindControls();
    startUpTimer_.setSingleShot(true);
    connect(&startUpTimer_, &QTimer::timeout, this, [this] { OnStartUpTimer(); });
    motionClock_ = [] { return static_cast<uint32_t>(std::time(nullptr)); };
    previewRender_ = [](Application& app, IMAGE& colour, IMAGE& mask, const Rect* region) {
        RenderImage(app, colour, mask, region, nullptr, nullptr);
    };
    connect(&motionTimer_, &QTimer::timeout, this, [this] { MotionTick(); });
    previewClock_ = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // The start-up timer is started last, after every control is bound.
    startUpTimer_.start(kStartUpTimerMs);
}

EditorDialog::~EditorDialog() = default;

// Geometry is given in dialog units and converted with the dialog's font. A click runs Command
// with the button's id, and the tooltip is the string of that id.
BitmapButton* EditorDialog::AddButton(QWidget* parent, int x, int y, int w, int h, int id, int glyph) {
    const DialogUnits du(font());
    auto* b = new BitmapButton(parent);
    b->setGeometry(du.Rect(x, y, w, h));
    b->SetGlyph(glyph);
    SetControlId(b, id);
    SetTooltipFromId(b);
    connect(b, &QAbstractButton::clicked, this, [this, id] { Command(id); });
    return b;
}

// Check boxes are 11 units high. A click runs Command with their id, and Command reads the new
// checked state.
QCheckBox* EditorDialog::AddCheck(QWidget* page, int x, int y, int w, const char* caption, int id) {
    const DialogUnits du(font());
    auto* c = new QCheckBox(QString::fromLatin1(caption), page);
    c->setGeometry(du.Rect(x, y, w, 11));
    SetControlId(c, id);
    connect(c, &QAbstractButton::clicked, this, [this, id] { Command(id); });
    return c;
}

// The label runs from labelX to two units before the slider. Every slider ends at kSliderX +
// kSliderWidth, so one starting further right is shorter: at sliderX = kSliderX + 20 it is
// kSliderWidth - 20 units wide. A field or slider passed in is used instead of a new plain one,
// and the field is reparented to the page. The row is kept in sliders_, which Refresh and
// UpdateValueTips walk.
EditorDialog::Slider EditorDialog::AddSlider(QWidget* page, int y, const char* caption, int sliderId,
                                             int fieldId, int labelId, ValueField* field, int labelX,
                                             int sliderX, ValueSlider* slider) {
    const DialogUnits du(font());
    auto* label = new QLabel(QString::fromLatin1(caption), page);
    label->setGeometry(du.Rect(labelX, y, sliderX - labelX - 2, 10));
    if (labelId) SetControlId(label, labelId);
    if (!slider) slider = new ValueSlider(page);
    slider->setGeometry(du.Rect(sliderX, y + 2, kSliderX + kSliderWidth - sliderX, 6));
    SetControlId(slider, sliderId);
    if (!field) field = new ValueField(page);
    field->setParent(page);
    field->setGeometry(du.Rect(kFieldX, y - 1, kFieldWidth, 11));
    SetControlId(field, fieldId);
    field->SetSlider(slider);
    slider->SetDialog(this);
    sliders_.push_back({slider, field, label});
    return sliders_.back();
}

// The window is 614 x 338 dialog units and is fixed at that size once laid out. The preview takes
// the left side; the pages and their common buttons take the right.
void EditorDialog::BuildTemplate() {
    const DialogUnits du(font());
    resize(du.X(614), du.Y(338));

    pane_ = new PreviewPane(this);
    pane_->setGeometry(du.Rect(7, 7, 302, 302));
    SetControlId(pane_, kIdPreview);

    // The command buttons above the pages, the palette of styles below them.
    const int glyphs[] = {kGlyphUndo, kGlyphRedo, kGlyphLoad, kGlyphSave, kGlyphSetting, kGlyphHelp};
    // The ids are taken as kIdUndo + i in glyph order, so undo, redo, load, save, setting and help
    // must be consecutive in that order. The buttons are 17 units apart.
    for (int i = 0; i < 6; ++i)
        AddButton(this, kPageX + i * 17, 7, 14, 14, kIdUndo + i, glyphs[i]);
    styleBox_ = new PaletteBox(stylePalette_, this);
    // The box stops 36 units short of the page width, leaving room for the add and delete buttons,
    // each 15 units wide, at offsets -33 and -16.
    styleBox_->setGeometry(du.Rect(kPageX, 26, kPageWidth - 36, 14));
    SetControlId(styleBox_, kIdStylePalette);
    AddButton(this, kPageX + kPageWidth - 33, 26, 15, 14, kIdStyleAdd, kGlyphAdd);
    AddButton(this, kPageX + kPageWidth - 16, 26, 15, 14, kIdStyleDelete, kGlyphDelete);

    // The preview's own group, and the status line.
    AddButton(this, 7, 314, 16, 15, kIdZoom, kGlyphZoom);
    AddButton(this, 26, 314, 16, 15, kIdMotion, kGlyphMotion);
    AddButton(this, 45, 314, 16, 15, kIdCapture, kGlyphCapture);
    status_ = new QLabel(this);
    status_->setGeometry(du.Rect(66, 316, 240, 10));
    SetControlId(status_, kIdStatus);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(du.Rect(kPageX + kPageWidth - 104, 316, 50, 14));
    SetControlId(ok, kIdOk);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Command(kIdOk); });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(du.Rect(kPageX + kPageWidth - 50, 316, 50, 14));
    SetControlId(cancel, kIdCancel);
    connect(cancel, &QPushButton::clicked, this, [this] { Command(kIdCancel); });
    // With the dialog as their filter, the pointer entering OK or Cancel moves the focus there.
    for (QPushButton* b : {ok, cancel})
        b->installEventFilter(this);

    tabs_ = new TabStrip(this);
    SetControlId(tabs_, kIdTabs);
    tabs_->Init(this, kIdPreview, kIdFrame, kIdStatus);
    // Controls added as common stay shown whatever page is current.
    for (int id : {kIdOk, kIdCancel, kIdUndo, kIdRedo, kIdLoad, kIdSave, kIdSetting, kIdHelp, kIdStyleAdd,
                   kIdStyleDelete, kIdStylePalette})
        tabs_->AddCommon(id);
    // The zoom button is the only way back from actual size: only motion's own buttons follow the
    // motion setting.
    tabs_->AddCommon(kIdZoom);
    // Motion and capture form the group that SetGroupShown shows or hides with the motion setting.
    for (int id : {kIdMotion, kIdCapture})
        tabs_->AddGroup(id);

    const char* captions[kPanelCount] = {" Shape", " Material", " Texture", " Environment", " Lighting"};
    QWidget* pages[kPanelCount];
    // Each page has a hidden caption label (1508 + i), a frame (1503 + i) and a lock button
    // (kIdLockFirst + i). AddPage ties the three together, in the order of the captions.
    for (int i = 0; i < kPanelCount; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(captions[i]), this);
        SetControlId(caption, 1508 + i);
        caption->hide();
        auto* frame = new PageFrame(this);
        frame->setGeometry(du.Rect(kPageX, kPageY, kPageWidth, kPageHeight));
        SetControlId(frame, 1503 + i);
        pages[i] = frame;
        BitmapButton* lock = AddButton(frame, kPageWidth - 20, 5, 15, 14, kIdLockFirst + i, kGlyphLock);
        (void)lock;
        tabs_->AddPage(1508 + i, 1503 + i, kIdLockFirst + i);
    }
    // Shape.
    QWidget* shape = pages[0];
    profile_ = new BevelProfileView(shape);
    profile_->setGeometry(du.Rect(8, 8, 150, 66));
    SetControlId(profile_, kIdProfile);
    AddCheck(shape, 166, 8, 80, Caption(kIdReverse), kIdReverse);
    // The sliders of a page, each once (a slider that serves several fields has a row for each), in the
    // order of the value table; `skip` leaves out the sliders built apart.
    const auto sliderRows = [](ValuePage page, auto skip) {
        std::vector<const ValueRow*> rows;
        // Comparing with FindValueRow(r.control) keeps only the row FindValueRow returns for each
        // control, the first, so a shared slider gets one row.
        for (const ValueRow& r : kValueRows)
            if (r.page == page && r.kind == ValueKind::Slider && FindValueRow(r.control) == &r && !skip(r))
                rows.push_back(&r);
        return rows;
    };
    const auto none = [](const ValueRow&) { return false; };
    int y = 84;
    for (const ValueRow* r : sliderRows(kPageShape, none)) {
        ValueField* field = nullptr;
        // Slider 2004 keeps a plain field. Every other shape slider gets a field that recomputes
        // the bevel profile, matching the bindings, where only 2004 has no profile link.
        if (r->control != 2004) {
            auto* f = new ShapeValueField(shape);
            f->SetProfileRefresh([this] { profile_->Recompute(); });
            field = f;
        }
        AddSlider(shape, y, r->caption, r->control, r->field, r->label, field);
        y += 16;
    }

    // Material: the colour swatch with its three colour sliders to the right; their captions follow the
    // colour form they edit.
    QWidget* material = pages[1];
    AddCheck(material, 8, 8, 120, Caption(kIdImageColor), kIdImageColor);
    swatch_ = new ColorSwatch(material);
    swatch_->setGeometry(du.Rect(8, 24, 40, 40));
    SetControlId(swatch_, kIdColourPicker);
    // The three colour sliders are built just above, so the page's remaining rows leave them out.
    const auto colour = [](const ValueRow& r) { return r.control >= 2105 && r.control <= 2107; };
    y = 25;
    for (int i = 0; i < 3; ++i) {
        // The colour sliders are made as ColorSliders tied to the swatch before AddSlider is given
        // them. Their rows must exist in the value table.
        const ValueRow& r = *FindValueRow(2105 + i);
        colourSliders_[i] = new ColorSlider(swatch_, material);
        // The captions start empty; the swatch's mode notice fills them with the names of the form
        // now bound. Each label spans from 54 to kSliderX + 18.
        const Slider row = AddSlider(material, y, "", r.control, r.field, r.label, nullptr, 54, kSliderX + 20,
                                     colourSliders_[i]);
        // The geometry AddSlider gave is replaced: ten units high from y - 1 rather than six from
        // y + 2, so the ramp and thumb have room. The width stays the same.
        row.slider->setGeometry(du.Rect(kSliderX + 20, y - 1, kSliderWidth - 20, 10));
        colourLabels_[i] = row.label;
        y += 14;
    }
    // The other material rows start at 76, below the colour rows at 25, 39 and 53.
    y = 76;
    for (const ValueRow* r : sliderRows(kPageMaterial, colour)) {
        AddSlider(material, y, r->caption, r->control, r->field, r->label);
        y += 16;
    }

    // Texture and Environment: a palette of pictures and the sliders.
    auto imagePage = [&](QWidget* page, PaletteBox*& box, ImagePalette& palette, int boxId, int addId,
                         int deleteId) {
        // The box is returned through the reference, which is how textureBox_ and environmentBox_
        // are set.
        box = new PaletteBox(palette, page);
        box->setGeometry(du.Rect(8, 8, 60, 56));
        SetControlId(box, boxId);
        box->setAccessibleName(QString::fromLatin1(Caption(boxId)));
        AddButton(page, 72, 8, 15, 14, addId, kGlyphAdd);
        AddButton(page, 72, 25, 15, 14, deleteId, kGlyphDelete);
    };
    imagePage(pages[2], textureBox_, texturePalette_, kIdTexturePalette, kIdTextureAdd, kIdTextureDelete);
    y = 72;
    for (const ValueRow* r : sliderRows(kPageTexture, none)) {
        AddSlider(pages[2], y, r->caption, r->control, r->field, r->label);
        y += 14;
    }
    imagePage(pages[3], environmentBox_, environmentPalette_, kIdEnvironmentPalette, kIdEnvironmentAdd,
              kIdEnvironmentDelete);
    y = 72;
    for (const ValueRow* r : sliderRows(kPageEnvironment, none)) {
        AddSlider(pages[3], y, r->caption, r->control, r->field, r->label);
        y += 16;
    }

    // Lighting: which light, its direction and intensity, and the shadows.
    QWidget* lighting = pages[4];
    const char* lights[] = {"Primary light", "Secondary light", "Ambient light"};
    // Radio i shows channel 2 - i (see SelectLight), and Command maps its id back with
    // kLightPrimary - (id - kIdPrimaryLight).
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(lights[i]), lighting);
        radio->setGeometry(du.Rect(8, 8 + i * 13, 90, 11));
        SetControlId(radio, kIdPrimaryLight + i);
        const int id = kIdPrimaryLight + i;
        connect(radio, &QAbstractButton::clicked, this, [this, id] { Command(id); });
    }
    ball_ = new LightDirectionControl(lighting);
    ball_->setGeometry(du.Rect(104, 8, 54, 57));
    SetControlId(ball_, kIdDirection);
    ball_->SetDialog(this);
    const int angleFields[] = {kIdAngleHorizontal, kIdAngleVertical};
    // The angle fields and their labels are built apart from AddSlider, so they are not in
    // sliders_. Their ids come from the value table rows of the two angles.
    for (int axis = 0; axis < 2; ++axis) {
        const ValueRow& r = *FindValueRow(angleFields[axis]);
        auto* label = new QLabel(QString::fromLatin1(r.caption), lighting);
        label->setGeometry(du.Rect(166, 14 + axis * 22, 64, 10));
        SetControlId(label, r.label);
        auto* field = new AngleField(lighting);
        field->setGeometry(du.Rect(kFieldX, 13 + axis * 22, kFieldWidth, 11));
        SetControlId(field, r.control);
    }
    const auto lightingSlider = [&](int id, int at) {
        const ValueRow& r = *FindValueRow(id);
        return AddSlider(lighting, at, r.caption, r.control, r.field, r.label).slider;
    };
    // The intensity slider is kept because SelectLight rebinds it to the chosen channel's light
    // value.
    intensity_ = lightingSlider(kIdIntensity, 76);
    auto* shadowLabel = new QLabel(QStringLiteral("Shadow"), lighting);
    shadowLabel->setGeometry(du.Rect(kLabelX, 98, kLabelWidth, 10));
    AddCheck(lighting, kSliderX, 97, 60, Caption(kIdShadowPrimary), kIdShadowPrimary);
    AddCheck(lighting, kSliderX + 70, 97, 70, Caption(kIdShadowSecondary), kIdShadowSecondary);
    lightingSlider(2411, 116);
    lightingSlider(2414, 132);
    lightingSlider(2419, 148);

    // Any control that has an id but no tooltip yet gets the string of its id. This runs after
    // every control exists; UpdateValueTips later replaces the tips of the bound value controls.
    for (QWidget* w : findChildren<QWidget*>())
        if (ControlId(w) && w->toolTip().isEmpty()) SetTooltipFromId(w);
    tabs_->Layout();
    setFixedSize(du.X(614), du.Y(338));
}

// Everything is bound to app_.style by pointer, so the controls read and write the live record
// directly.
void EditorDialog::BindControls() {
    StyleParameters& s = app_.style;
    // Ranges and companions come from the slider table; values are bound to the live record.
    struct Binding {
        int slider;
        int32_t* value;
        int lo, hi, field, label, linked;
    };
    // Each entry gives the slider id, the bound value, the range lo..hi, and the ids of its field,
    // label and linked control (0 for none).
    const Binding bindings[] = {
        {2014, &s.BevelPos, 0, 100, 2015, 0, kIdProfile},
        {2017, &s.BevelPow, 0, 100, 2018, 0, kIdProfile},
        {2001, &s.Length, 0, 100, 2002, 0, kIdProfile},
        {2003, &s.Height, 1, 100, 2005, 0, kIdProfile},
        {2710, &s.Base, 0, 100, 2711, 0, kIdProfile},
        {2004, &s.Smooth, 0, 100, 2006, 0, 0},
        {2127, &s.ColorW, 0, 100, 2114, 0, 0},
        {2123, &s.Specular, 0, 100, 2125, 0, 0},
        {2120, &s.Reflect, 0, 100, 2122, 0, 0},
        {2129, &s.Solarization, 0, 100, 2130, 0, 0},
        {2132, &s.GammaR, 0, 100, 2137, 0, 0},
        {2133, &s.GammaG, 0, 100, 2138, 0, 0},
        {2134, &s.GammaB, 0, 100, 2139, 0, 0},
        {2237, &s.TextureThv, 0, 255, 2238, 2236, 0},
        {2222, &s.TextureOffX, -100, 100, 2223, 2221, 0},
        {2225, &s.TextureOffY, -100, 100, 2226, 2224, 0},
        {2216, &s.TextureScale, 0, 100, 2217, 2215, 0},
        {2219, &s.TextureBend, 0, 100, 2220, 2218, 0},
        {2230, &s.TextureColor, 0, 100, 2233, 2229, 0},
        {2204, &s.TextureBump, -100, 100, 2205, 2203, 0},
        {2231, &s.TextureWight, -100, 100, 2234, 2227, 0},
        {2232, &s.TextureContrast, -100, 100, 2235, 2228, 0},
        {2207, &s.TextureLight, -100, 100, 2208, 2206, 0},
        {2210, &s.TextureCroma, -100, 100, 2211, 2209, 0},
        {2213, &s.TextureHue, -100, 100, 2214, 2212, 0},
        {2327, &s.ForeGroundThv, 0, 255, 2328, 2326, 0},
        {2318, &s.ForeGroundOffX, -100, 100, 2319, 2317, 0},
        {2321, &s.ForeGroundOffY, -100, 100, 2322, 2320, 0},
        {2324, &s.ForeGroundWight, 0, 100, 2325, 2323, 0},
        {2715, &s.ForeGroundScale, 0, 100, 2716, 2714, 0},
        {2315, &s.ForeGroundContrast, -100, 100, 2316, 2314, 0},
        {2312, &s.ForeGroundLight, -100, 100, 2313, 2311, 0},
        {2309, &s.ForeGroundCroma, -100, 100, 2310, 2308, 0},
        {2306, &s.ForeGroundHue, -100, 100, 2307, 2305, 0},
        {kIdIntensity, &s.Light[kLightPrimary], 0, 100, 2405, 0, 0},
        {2411, &s.ShadowWight, 0, 100, 2413, 2412, 0},
        {2414, &s.ShadowDif, 0, 100, 2416, 2415, 0},
        {2419, &s.ShadowDist, 0, 100, 2420, 2418, 0},
    };
    // An id that is not found, or is not a ValueSlider, is skipped.
    for (const Binding& b : bindings)
        if (auto* slider = dynamic_cast<ValueSlider*>(FindControl(this, b.slider)))
            slider->Init(b.value, b.lo, b.hi, b.field, b.label, b.linked);
    profile_->Init(
        8, {nullptr, &s.BevelPos, nullptr, nullptr, &s.BevelPow, nullptr, &s.Length, &s.Height, &s.Base},
        &s.BevelRvs, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // The field ids 2108..2110 are those of the three colour fields, in slider order.
    swatch_->Init(&s.ColorH, &s.ColorS, &s.ColorV, &s.ColorR, &s.ColorG, &s.ColorB, colourSliders_,
                  {2108, 2109, 2110});
    // This runs after every SetMode. Each colour label is renamed from the value-table row keyed
    // by the name of the field its slider now holds, and then every tip is refreshed.
    swatch_->SetModeNotice([this](int) {
        for (int i = 0; i < 3; ++i)
            if (const StyleField* field = FindFieldAt(app_.style, colourSliders_[i]->Bound()))
                colourLabels_[i]->setText(QString::fromLatin1(Caption(2105 + i, field->name)));
        UpdateValueTips();
    });
    // The ball starts on the primary light's angles, with horizontal 0..360 and vertical 0..90;
    // SelectLight rebinds it to the chosen channel.
    ball_->Init(&s.AngleH[kLightPrimary], &s.AngleV[kLightPrimary], 0, 360, 0, 90, kIdAngleHorizontal,
                kIdAngleVertical, 2401, 2402);
    const int angleFields[2] = {kIdAngleHorizontal, kIdAngleVertical};
    // The static_cast depends on these ids being the AngleFields built in BuildTemplate. A value
    // typed into either field is passed to the ball with false as the second argument.
    for (int axis = 0; axis < 2; ++axis)
        static_cast<AngleField*>(FindControl(this, angleFields[axis]))
            ->SetAxis(axis, 0, axis == 0 ? 360 : 90, [this, axis](int32_t v) {
                axis == 0 ? ball_->SetHorizontal(v, false) : ball_->SetVertical(v, false);
            });

    stylePalette_.Init(app_.stateFile, app_.styleFolder, "as", "STYLE", 0, 51, 0, kStringPaletteInvalid);
    // Each style shows a picture of itself, kept where the image palettes keep their thumbnails.
    styleThumbnails_ = std::make_unique<StyleThumbnails>(
        app_.ModuleFolder(), ThumbnailCacheFolder(app_.styleFolder), kStyleThumbnailSide);
    // Each style's picture comes from the thumbnails object, which is asked to make it when make
    // is true.
    styleBox_->SetItemPictures(
        [this](const std::string& path, bool make) { return styleThumbnails_->Get(path, make); });
    stylePalette_.SetCommands(kPaletteMenu, kCommandClear, kCommandTop, kCommandUp, kCommandDown,
                              kCommandBottom);
    // One thumbnail size, fitted to the texture box's width, serves both image palettes.
    const int thumb = textureBox_->ThumbSizeForWidth();
    texturePalette_.InitImage(app_.stateFile, app_.textureFolder, "TEXTURE", s.PathTexture, 1, 52,
                              kStringPaletteNone, kStringPaletteInvalid, thumb, app_.ModuleFolder());
    environmentPalette_.InitImage(app_.stateFile, app_.foregroundFolder, "FOREGROUND", s.PathForeGround, 1,
                                  52, kStringPaletteNone, kStringPaletteInvalid, thumb, app_.ModuleFolder());
    for (ImagePalette* p : {&texturePalette_, &environmentPalette_})
        p->SetCommands(kPaletteMenu, kCommandClear, kCommandTop, kCommandUp, kCommandDown, kCommandBottom);

    // Settings and the last state.
    ReadSettings(app_.stateFile, app_.picturesFolder, s, settings_,
                 {&stylePalette_, &texturePalette_, &environmentPalette_});
    // Any stored colour mode other than RGB opens in HSV.
    swatch_->SetMode(settings_.ColorMode == ColorSwatch::kModeRgb ? ColorSwatch::kModeRgb
                                                                  : ColorSwatch::kModeHsv);
    // A stored channel of 0 or 1 is kept; any other value selects channel 2.
    SelectLight(settings_.Channel == 0 ? 0 : settings_.Channel == 1 ? 1 : 2);
    // The last state loads whole; the saved locks only keep their groups from changing afterwards.
    LoadStyleFile(app_.stateFile, s, app_.stateFile, *this);
    // A panel starts locked only when the style keeps locks (SaveLock 1) and that panel's setting
    // is nonzero.
    for (int i = 0; i < kPanelCount; ++i)
        SetLocked(i, s.SaveLock == 1 && settings_.Lock[i] != 0);
    // Refresh shows the loaded values before the pages are shown.
    Refresh();
    const QPoint position(settings_.PosX, settings_.PosY);
    // The page is first shown at its saved position. The motion group's visibility is then set,
    // and the current page is shown again so that visibility takes effect.
    tabs_->ShowPage(settings_.Page, &position);
    tabs_->SetGroupShown(settings_.MotionUiDisp != 0);
    tabs_->ShowPage(tabs_->Current());
    // Undo, redo and capture start disabled; UpdateEnabledStates then enables undo and redo only
    // as far as the history allows.
    for (int id : {kIdUndo, kIdRedo, kIdCapture})
        FindControl(this, id)->setEnabled(false);
    UpdateEnabledStates();
}

// Keeps the flag, the lock button's latch and the tab strip's drawing in step. The tabs_ check
// lets this run before the strip exists.
void EditorDialog::SetLocked(int panel, bool locked) {
    locks_[panel] = locked;
    if (auto* b = dynamic_cast<BitmapButton*>(FindControl(this, kIdLockFirst + panel))) b->SetChecked(locked);
    if (tabs_) tabs_->update();
}

bool EditorDialog::PanelLocked(StylePanel panel) const {
    return locks_[static_cast<int>(panel)];
}

// The name argument is not read; the status line is rebuilt from PathLoadedStyle.
void EditorDialog::SetCurrentStyleName(const std::string&) {
    // The record holds the whole path of the style file just loaded; the line shows its name.
    ShowStyleName();
}

void EditorDialog::ShowStyleName() {
    // The file name of the style the values were loaded from, shortened in the middle when it is wider
    // than the status line; its whole path in the tooltip.
    const QString path = QString::fromStdString(app_.style.PathLoadedStyle);
    const QString name =
        QString::fromStdString(std::string(platform::FileNamePart(app_.style.PathLoadedStyle)));
    status_->setText(status_->fontMetrics().elidedText(name, Qt::ElideMiddle, status_->width()));
    status_->setToolTip(path);
}

// Chooses the palette item of the loaded style's path, then records whichever item is now current
// as the current style. snprintf cuts the path to kPathBufferSize.
void EditorDialog::ChooseLoadedStyle() {
    stylePalette_.Select(stylePalette_.IndexOf(app_.style.PathLoadedStyle), false);
    const std::string chosen = stylePalette_.GetPath(stylePalette_.Current());
    std::snprintf(app_.style.PathCurrentStyle, kPathBufferSize, "%s", chosen.c_str());
    styleBox_->Sync();
}

void EditorDialog::SyncPalettes() {
    for (PaletteBox* box : {styleBox_, textureBox_, environmentBox_})
        box->Sync();
}

// Redraws every control from the record. The only write is SelectLight clamping the chosen
// channel's angles, and the swatch uses Show, so neither colour form is rewritten. Enabled states
// come last because they depend on the values just shown.
void EditorDialog::Refresh() {
    StyleParameters& s = app_.style;
    for (const Slider& sl : sliders_)
        sl.slider->Refresh(true);
    auto check = [this](int id, bool on) {
        if (auto* c = dynamic_cast<QAbstractButton*>(FindControl(this, id))) c->setChecked(on);
    };
    check(kIdReverse, s.BevelRvs != 0);
    check(kIdImageColor, s.Through != 0);
    check(kIdShadowPrimary, s.ShadowEnableMain != 0);
    check(kIdShadowSecondary, s.ShadowEnableSub != 0);
    SelectLight(channel_);
    // The image palettes first follow the bound image paths, and then their boxes are synced.
    texturePalette_.SyncWithCurrentImage();
    environmentPalette_.SyncWithCurrentImage();
    SyncPalettes();
    swatch_->Show();
    profile_->Recompute();
    ShowStyleName();
    UpdateEnabledStates();
    update();
}

// The intensity slider and the ball are rebound to the channel's slots. For any channel but
// ambient, the angles are clamped into 0..360 and 0..90 in the record itself; a stored horizontal
// of 400 becomes 360.
void EditorDialog::SelectLight(int channel) {
    channel_ = channel;
    StyleParameters& s = app_.style;
    for (int i = 0; i < 3; ++i)
        if (auto* r = dynamic_cast<QRadioButton*>(FindControl(this, kIdPrimaryLight + i)))
            r->setChecked(2 - i == channel);
    intensity_->Rebind(LightValue(s, channel));
    // The ambient channel's direction is not edited: its angles stay as they are, the ball disabled.
    if (channel != kLightAmbient) {
        s.AngleH[channel] = std::clamp(s.AngleH[channel], 0, 360);
        s.AngleV[channel] = std::clamp(s.AngleV[channel], 0, 90);
    }
    ball_->Rebind(&s.AngleH[channel], &s.AngleV[channel]);
    ball_->setEnabled(channel != kLightAmbient);
    UpdateValueTips();
}

// Each tip is found by mapping the bound slot back to its field with FindFieldAt; a slot with no
// field keeps its old tip. This runs after every rebinding, for a change of light channel or of
// colour mode.
void EditorDialog::UpdateValueTips() {
    StyleParameters& s = app_.style;
    const auto tip = [&s](const int32_t* slot, std::initializer_list<QWidget*> widgets) {
        const StyleField* field = FindFieldAt(s, slot);
        for (QWidget* w : widgets)
            if (w && field) w->setToolTip(ValueTip(*field));
    };
    // The light intensity, the colour sliders and the angles follow the light channel and the colour
    // form they edit now.
    for (const Slider& sl : sliders_)
        tip(sl.slider->Bound(), {sl.slider, sl.field, sl.label});
    // The angle fields and their labels (2401, 2402) take the tips of the current channel's
    // angles.
    for (int axis = 0; axis < 2; ++axis) {
        const int32_t* angle = axis == 0 ? &s.AngleH[channel_] : &s.AngleV[channel_];
        tip(angle, {FindControl(this, axis == 0 ? kIdAngleHorizontal : kIdAngleVertical),
                    FindControl(this, axis == 0 ? 2401 : 2402)});
    }
    tip(&s.BevelRvs, {FindControl(this, kIdReverse)});
    tip(&s.Through, {FindControl(this, kIdImageColor)});
    tip(&s.ShadowEnableMain, {FindControl(this, kIdShadowPrimary)});
    tip(&s.ShadowEnableSub, {FindControl(this, kIdShadowSecondary)});
}

// CaptureMotion calls Refresh, which comes back here. By then motionRunning_ is already false, so
// the call does not repeat.
void EditorDialog::UpdateEnabledStates() {
    const bool allLocked = std::all_of(locks_.begin(), locks_.end(), [](bool l) { return l; });
    // With every group locked motion has nothing to move: it stops, keeping the style shown.
    if (allLocked && motionRunning_) CaptureMotion();
    // Each FindControl here expects the control to exist; all of them are built in BuildTemplate.
    FindControl(this, kIdMotion)->setEnabled(!allLocked);
    FindControl(this, kIdCapture)->setEnabled(motionRunning_);
    FindControl(this, kIdStylePalette)->setEnabled(!allLocked);
    // Delete is enabled only while the style palette holds more than its minimum count of items.
    FindControl(this, kIdStyleDelete)->setEnabled(stylePalette_.Count() > stylePalette_.MinCount());
    // The colour picker and its three sliders are usable only while Through, the image-colour
    // check box, is 0.
    const bool colour = app_.style.Through == 0;
    for (int id : {int(kIdColourPicker), 2105, 2106, 2107})
        FindControl(this, id)->setEnabled(colour);
    // The three shadow sliders are enabled while either shadow check box is on.
    const bool shadows = app_.style.ShadowEnableMain != 0 || app_.style.ShadowEnableSub != 0;
    for (int id : {2411, 2414, 2419})
        FindControl(this, id)->setEnabled(shadows);
    FindControl(this, kIdUndo)->setEnabled(history_.CanUndo());
    FindControl(this, kIdRedo)->setEnabled(history_.CanRedo());
    // The zoom button stays latched while the pane shows actual size.
    if (auto* zoom = dynamic_cast<BitmapButton*>(FindControl(this, kIdZoom)))
        zoom->SetChecked(pane_->ActualSize());
    for (int i = 0; i < kPanelCount; ++i)
        if (auto* b = dynamic_cast<BitmapButton*>(FindControl(this, kIdLockFirst + i)))
            b->SetChecked(locks_[i]);
}

// The notice is sent, so OnChange runs before this returns.
void EditorDialog::SendNotice(int phase, int controlId) {
    SendDialogMessage(this, kMessageChange, phase, controlId);
}

// The notice is posted, so OnChange runs after the events already queued.
void EditorDialog::PostNotice(int phase, int controlId) {
    PostDialogMessage(this, kMessageChange, phase, controlId);
}

void EditorDialog::RequestPreview() {
    // One request waits at a time: a preview renders the values as they are when it runs, so a second
    // request behind it would render the same again, or values already gone by.
    if (previewRequested_) return;
    // The flag is cleared in event just before RenderPreview runs, so a request made during a
    // render queues a fresh one.
    previewRequested_ = true;
    PostDialogMessage(this, kMessagePreviewRequest, 0, 0);
}

// Every message of ours is accepted, including progress, which does nothing here.
bool EditorDialog::event(QEvent* e) {
    if (const DialogMessage* m = AsDialogMessage(e)) {
        if (m->message == kMessageChange) OnChange(m->wParam, m->lParam);
        if (m->message == kMessagePreviewRequest) {
            previewRequested_ = false;
            RenderPreview();
        }
        return true;
    }
    return QDialog::event(e);
}

bool EditorDialog::eventFilter(QObject* watched, QEvent* e) {
    // The pointer over OK or Cancel takes the keyboard focus there.
    if (e->type() == QEvent::Enter)
        if (auto* w = qobject_cast<QWidget*>(watched)) w->setFocus(Qt::MouseFocusReason);
    return QDialog::eventFilter(watched, e);
}

// Once closing_ is set, no notice has any effect. About-to-change records an undo step; the
// palette choice is kept only when the style palette itself is changing.
void EditorDialog::OnChange(int phase, int controlId) {
    if (closing_) return;
    if (phase == kPhaseAboutToChange) {
        RecordUndoStep(controlId == kIdStylePalette);
        return;
    }
    // With the last preview at 20 ms, a drag renders live. At 40 ms, which is not below 1000 / 30
    // = 33, the preview waits for the finished phase.
    if (phase == kPhaseChanging) {
        // While a control is dragged, the preview follows when it keeps up with the pointer: when the
        // last one took less than a frame. Otherwise it comes when the drag ends.
        if (lastPreviewMs_ < kLivePreviewFrameMs) RequestPreview();
        return;
    }
    if (phase != kPhaseFinished) return;
    // A finished style-palette choice loads the file only when its item exists. Motion is first
    // stopped with restore, so the restore cannot overwrite the loaded style.
    if (controlId == kIdStylePalette) {
        const std::string path = stylePalette_.GetPath(stylePalette_.Current());
        if (!path.empty() && stylePalette_.State(stylePalette_.Current()) == kItemExists) {
            StopMotion(true);
            LoadStyleFile(path, app_.style, app_.stateFile, *this);
            std::snprintf(app_.style.PathCurrentStyle, kPathBufferSize, "%s", path.c_str());
            Refresh();
        }
    }
    // Image palette changes only need their boxes synced. Every finished change then asks for a
    // preview.
    if (controlId == kIdTexturePalette || controlId == kIdEnvironmentPalette) SyncPalettes();
    RequestPreview();
}

// The current palette path is written into the record before recording, so ShowHistoryStep can
// later find which style a step came from. After recording, undo is offered and redo is not.
// Unless asked to keep it, the style palette is left with no choice.
void EditorDialog::RecordUndoStep(bool keepPaletteChoice) {
    const std::string path = stylePalette_.GetPath(stylePalette_.Current());
    std::snprintf(app_.style.PathCurrentStyle, kPathBufferSize, "%s", path.c_str());
    history_.Record(app_.style);
    FindControl(this, kIdUndo)->setEnabled(true);
    FindControl(this, kIdRedo)->setEnabled(false);
    if (!keepPaletteChoice) {
        stylePalette_.Select(-1, false);
        styleBox_->Sync();
    }
}

namespace {

// The Setting dialog's values (the system group and the work folder) are preferences, not part of the
// style being edited: an undo or redo of a style change keeps them as they are now.
void KeepSettings(const StyleParameters& now, StyleParameters& step) {
    // Five fields and the whole default-path buffer are copied from the present record.
    step.ModeSize = now.ModeSize;
    step.FixSize = now.FixSize;
    step.TexLocate = now.TexLocate;
    step.SaveLock = now.SaveLock;
    step.EraseOut = now.EraseOut;
    std::memcpy(step.PathDefault, now.PathDefault, sizeof step.PathDefault);
}

}  // namespace

// The present record is copied before the history overwrites it, so the settings can be put back.
// RecordUndoStep is handed to the history as its way to record. Only a successful step is shown.
void EditorDialog::Undo() {
    const StyleParameters now = app_.style;
    if (history_.Undo(app_.style, [this] { RecordUndoStep(); })) {
        KeepSettings(now, app_.style);
        ShowHistoryStep();
    }
}

void EditorDialog::Redo() {
    const StyleParameters now = app_.style;
    if (history_.Redo(app_.style)) {
        KeepSettings(now, app_.style);
        ShowHistoryStep();
    }
}

// The loop runs to the end, so when several items share the path the last one is chosen. Paths are
// compared ignoring case, and an empty current path chooses none.
void EditorDialog::ShowHistoryStep() {
    // The style palette chooses the item the style of this step came from, none when it came from none.
    stylePalette_.Select(-1, false);
    for (int i = stylePalette_.MinCount(); i < stylePalette_.Count(); ++i)
        if (*app_.style.PathCurrentStyle &&
            platform::SamePathIgnoringCase(stylePalette_.GetPath(i), app_.style.PathCurrentStyle))
            stylePalette_.Select(i, false);
    Refresh();
    RequestPreview();
}

// A host image that cannot be read is reported, but start-up goes on: the pane still gets its
// source and a preview is requested.
void EditorDialog::OnStartUpTimer() {
    startUpTimer_.stop();
    if (!host_.ReadImage()) app_.ReportFailure(kFailureReadHost);
    pane_->SetTransparentLayer(LayerHasTransparency(), app_.style.EraseOut != 0);
    pane_->SetSource(app_.colour.get(), app_.mask.get(), true, &app_.layerAlpha);
    startUpDone_ = true;
    RequestPreview();
    // When wholeImage is set, the controls are refreshed, and a yes to the question opens the help
    // at kHelpContextObject.
    if (app_.wholeImage) {
        Refresh();
        if (Ask(kStringNoObject) == platform::Answer::Yes) ShowHelp(kHelpContextObject);
    }
}

// Nothing is drawn while the pane is not ready or once the dialog is closing.
void EditorDialog::RenderPreview() {
    if (!pane_->Ready() || closing_) return;
    // A message pumped while the document renders may ask for a preview: the renderer is busy, and
    // the pane keeps showing the last preview until the document is done.
    if (app_.renderer && app_.renderer->Rendering()) {
        previewWaits_ = true;
        return;
    }
    // The layer's transparency and EraseOut are applied to the pane again before each render.
    pane_->SetTransparentLayer(LayerHasTransparency(), app_.style.EraseOut != 0);
    pane_->BeginDrawing();
    try {
        const bool actual = pane_->ActualSize();
        const Rect window = pane_->Window();
        // The wait cursor appears only for an actual-size render, with motion off, of an object
        // wider and taller than 500 pixels.
        const bool wait =
            actual && !motionRunning_ && app_.objectBox.Width() > 500 && app_.objectBox.Height() > 500;
        // The wait cursor goes however the render ends, a thrown failure included.
        struct WaitCursor {
            bool on;
            explicit WaitCursor(bool on) : on(on) {
                if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            ~WaitCursor() {
                if (on) QApplication::restoreOverrideCursor();
            }
        } cursor(wait);
        // How long previews take decides whether they follow a drag; a failed one counts as slow.
        lastPreviewMs_ = kLivePreviewFrameMs;
        const int64_t start = previewClock_();
        // In actual size only the pane's window region is rendered; the fitted view passes no
        // region.
        previewRender_(app_, pane_->TargetColour(), pane_->TargetMask(), actual ? &window : nullptr);
        lastPreviewMs_ = previewClock_() - start;
    } catch (int code) {
        app_.ReportFailure(code);
    } catch (const std::bad_alloc&) {
        app_.ReportFailure(kFailureOutOfMemory);
    }
    // EndDrawing, the counter and the enabled states follow either outcome.
    pane_->EndDrawing();
    ++previewsRendered_;
    UpdateEnabledStates();
}

// Asks only when one of the listed panels is locked. A no keeps every lock and returns false, so
// the caller loads nothing; a yes unlocks all the listed panels.
bool EditorDialog::AskUnlock(std::initializer_list<int> panels) {
    bool any = false;
    for (int p : panels)
        any = any || locks_[p];
    if (!any) return true;
    if (Ask(kStringUnlock) != platform::Answer::Yes) return false;
    for (int p : panels)
        SetLocked(p, false);
    UpdateEnabledStates();
    return true;
}

// The filters come from string 511 when saving and 510 when opening, and "as" is added to a name
// without a suffix. ExtUser is a 1-based index into the filters, so 0 or a value out of range
// keeps the dialog's default. A cancelled dialog returns an empty string. The chosen folder and
// filter are remembered; a filter that is not found is stored as 0.
QString EditorDialog::ChooseFile(bool save) {
    QFileDialog dialog(this);
    dialog.setNameFilters(QtNameFilters(FilterString(save ? 511 : 510)));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("as"));
    dialog.setDirectory(QString::fromStdString(settings_.PathUser));
    const QStringList filters = dialog.nameFilters();
    if (settings_.ExtUser >= 1 && settings_.ExtUser <= filters.size())
        dialog.selectNameFilter(filters[settings_.ExtUser - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString path = dialog.selectedFiles().first();
    settings_.PathUser = std::string(platform::FolderPart(path.toStdString()));
    settings_.ExtUser = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return path;
}

void EditorDialog::LoadFile(const QString& file) {
    const std::string path = file.toStdString();
    const std::string ext = Lower(std::string(palette::ExtensionOf(path)));
    RecordUndoStep();
    if (ext == "as") {
        if (LoadStyleFile(path, app_.style, app_.stateFile, *this)) ChooseLoadedStyle();
    } else if (ext == "as1") {
        stylePalette_.Load(path, true);
    } else if (ext == "as2") {
        if (AskUnlock({2})) texturePalette_.Load(path, true);
    } else if (ext == "as3") {
        if (AskUnlock({3})) environmentPalette_.Load(path, true);
    } else if (ext == "ass") {
        if (!locks_[2]) texturePalette_.Load(path, true);
        if (!locks_[3]) environmentPalette_.Load(path, true);
        stylePalette_.Load(path, true);
    } else if (ext == "asz") {
        if (AskUnlock({0, 1, 2, 3, 4})) RunPackDialog(BackupDialog::Mode::Restore, path);
    }
    Refresh();
    RequestPreview();
}

// A .ass file holds all three palettes, and && stops at the first save that fails. A .asz backup
// runs its own dialog and returns before the message and sync. Any other extension saves the
// style.
void EditorDialog::SaveFile(const QString& file) {
    const std::string path = file.toStdString();
    const std::string ext = Lower(std::string(palette::ExtensionOf(path)));
    bool saved = true;
    if (ext == "as") {
        saved = SaveStyleFile(path, app_.style);
        if (saved) stylePalette_.Add(path);
    } else if (ext == "as1") {
        saved = stylePalette_.Save(path);
    } else if (ext == "as2") {
        saved = texturePalette_.Save(path);
    } else if (ext == "as3") {
        saved = environmentPalette_.Save(path);
    } else if (ext == "ass") {
        saved = stylePalette_.Save(path) && texturePalette_.Save(path) && environmentPalette_.Save(path);
    } else if (ext == "asz") {
        RunPackDialog(BackupDialog::Mode::Backup, path);
        return;
    } else {
        saved = SaveStyleFile(path, app_.style);
    }
    if (!saved) Tell("Could not save " + path);
    SyncPalettes();
}

// When set, packAnswers_ replaces the clash question and packDialogRunner_ runs instead of exec.
// The palettes are synced whatever the dialog did.
bool EditorDialog::RunPackDialog(BackupDialog::Mode mode, const std::string& path) {
    BackupDialog dialog(mode, path,
                        {stylePalette_, texturePalette_, environmentPalette_, app_.styleFolder,
                         app_.textureFolder, app_.foregroundFolder, app_.style, settings_},
                        this);
    if (packAnswers_) dialog.askClash = packAnswers_;
    const bool done = packDialogRunner_ ? packDialogRunner_(dialog) : dialog.exec() == QDialog::Accepted;
    SyncPalettes();
    return done;
}

// One undo step covers all the chosen files, and the folder of the first is remembered.
void EditorDialog::AddStyles() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), QString::fromStdString(settings_.PathUser),
                                      QtNameFilters(FilterString(512)).join(QStringLiteral(";;")));
    if (files.isEmpty()) return;
    RecordUndoStep();
    for (const QString& f : files)
        stylePalette_.Add(f.toStdString());
    settings_.PathUser = std::string(platform::FolderPart(files.first().toStdString()));
    SyncPalettes();
}

// Each chosen file is bound in turn to the texture or foreground path, and the palette is synced
// with it. With CopyRastra on and a work folder set, the file is copied there first; a failed copy
// keeps the original path and tells the user. A path too long for kPathBufferSize leaves the bound
// path unchanged.
void EditorDialog::AddImages(ImagePalette& palette, PaletteBox* box, std::string& folder, int32_t& filter,
                             bool texture) {
    (void)filter;
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), QString::fromStdString(folder),
                                      QtNameFilters(FilterString(513)).join(QStringLiteral(";;")));
    if (files.isEmpty()) return;
    RecordUndoStep();
    char* bound = texture ? app_.style.PathTexture : app_.style.PathForeGround;
    for (const QString& f : files) {
        std::string chosen = f.toStdString();
        if (settings_.CopyRastra && *app_.style.PathDefault) {
            const std::string copy =
                platform::JoinPath(app_.style.PathDefault, std::string(platform::FileNamePart(chosen)));
            if (QFile::copy(f, QString::fromStdString(copy))) {
                chosen = copy;
            } else {
                char text[1024];
                std::snprintf(text, sizeof text, FilterString(906), copy.c_str());
                Tell(text);
            }
        }
        if (chosen.size() < kPathBufferSize) std::snprintf(bound, kPathBufferSize, "%s", chosen.c_str());
        palette.SyncWithCurrentImage();
    }
    folder = std::string(platform::FolderPart(files.first().toStdString()));
    box->Sync();
    RequestPreview();
}

void EditorDialog::ShowHelp(int context) {
    int failure = -1;
    // If OpenHelp fails outright, the user is told where the help page is. A negative descriptor
    // afterwards leaves nothing to watch.
    if (!platform::OpenHelp(app_.helpFile, context, &failure)) {
        TellWhereHelpIs();
        return;
    }
    if (failure < 0) return;
    // xdg-open reports later, when it gives up: one byte for a failure, the end of the pipe for success.
    // A dialog that closes first stops listening; the viewer goes on.
    auto* watch = new PipeWatch(failure, this);
    connect(watch, &QSocketNotifier::activated, this, [this, watch] {
        char said = 0;
        // A one-byte read means failure; end of pipe, where read returns 0, means success. Either
        // way the watch is disabled and deleted, which closes the pipe, and a dialog already
        // closing shows no message.
        const bool failed = ::read(watch->Descriptor(), &said, 1) == 1;
        watch->setEnabled(false);
        watch->deleteLater();
        if (failed && !closing_) TellWhereHelpIs();
    });
}

// stat decides between the two messages: whether the page file exists or no browser could show it.
void EditorDialog::TellWhereHelpIs() {
    const std::string page = platform::HelpPage(app_.helpFile);
    struct stat st;
    if (stat(page.c_str(), &st) != 0)
        Tell("The help page is missing:\n" + page);
    else
        Tell("No web browser could be started to show the help. The help page is\n" + page +
             "\nOpen it in any web browser.");
}

// On OK, the motion group's visibility is applied again, the current page is reshown and a preview
// is requested. On cancel nothing here runs.
void EditorDialog::RunSettingDialog() {
    SettingDialog dialog(app_.style, settings_, this);
    if (dialog.exec() == QDialog::Accepted) {
        tabs_->SetGroupShown(settings_.MotionUiDisp != 0);
        tabs_->ShowPage(tabs_->Current());
        RequestPreview();
    }
}

void EditorDialog::Command(int id) {
    StyleParameters& s = app_.style;
    // Reads the button's new state as 1 or 0; a missing control gives 0.
    auto checked = [this](int control) {
        auto* b = dynamic_cast<QAbstractButton*>(FindControl(this, control));
        return b && b->isChecked() ? 1 : 0;
    };
    switch (id) {
        case kIdOk:
            FinalRenderAndClose();
            return;
        case kIdCancel:
            StopMotion(true);
            reject();
            return;
        case kIdUndo:
            // Undo and redo stop motion without restoring and then take their step from the
            // history.
            StopMotion(false);
            Undo();
            return;
        case kIdRedo:
            StopMotion(false);
            Redo();
            return;
        case kIdLoad:
            // Load, save, settings and the palette add and delete commands stop motion with
            // restore first, so they act on the style from before motion.
            StopMotion(true);
            if (const QString f = ChooseFile(false); !f.isEmpty()) LoadFile(f);
            return;
        case kIdSave:
            StopMotion(true);
            if (const QString f = ChooseFile(true); !f.isEmpty()) SaveFile(f);
            return;
        case kIdSetting:
            StopMotion(true);
            RunSettingDialog();
            return;
        case kIdMotion:
            if (motionRunning_)
                StopMotion(true);
            else
                StartMotion();
            return;
        case kIdCapture:
            CaptureMotion();
            return;
        case kIdHelp:
            ShowHelp(0);
            return;
        case kIdZoom:
            // Toggles between actual size and the fitted view; UpdateEnabledStates latches the
            // zoom button to match.
            pane_->SetMode(!pane_->ActualSize());
            UpdateEnabledStates();
            return;
        case kIdStyleAdd:
            StopMotion(true);
            AddStyles();
            return;
        case kIdStyleDelete:
            if (const int chosen = stylePalette_.Current(); chosen >= stylePalette_.MinCount()) {
                // Restoring the style from before motion must not move the choice that is deleted.
                StopMotion(true);
                stylePalette_.Select(chosen, false);
                // The choice is reselected after the restore, and this undo step keeps it, so
                // DeleteCurrent removes the item that was chosen.
                RecordUndoStep(true);
                stylePalette_.DeleteCurrent();
                SyncPalettes();
            }
            // The delete button's state is checked again even when nothing was deleted.
            UpdateEnabledStates();
            return;
        case kIdTextureAdd:
            AddImages(texturePalette_, textureBox_, settings_.PathUserTexture, settings_.ExtUserTexture,
                      true);
            return;
        case kIdEnvironmentAdd:
            AddImages(environmentPalette_, environmentBox_, settings_.PathUserForeground,
                      settings_.ExtUserForeground, false);
            return;
        case kIdTextureDelete:
        case kIdEnvironmentDelete: {
            ImagePalette& p = id == kIdTextureDelete ? texturePalette_ : environmentPalette_;
            // Items below MinCount are never deleted.
            if (p.Current() >= p.MinCount()) {
                StopMotion(true);
                RecordUndoStep();
                p.DeleteCurrent();
                SyncPalettes();
            }
            return;
        }
        case kIdReverse:
            // The undo step is recorded before the new checked state is written into the record.
            RecordUndoStep();
            s.BevelRvs = checked(kIdReverse);
            profile_->Recompute();
            RequestPreview();
            return;
        case kIdImageColor:
            RecordUndoStep();
            s.Through = checked(kIdImageColor);
            UpdateEnabledStates();
            RequestPreview();
            return;
        case kIdShadowPrimary:
        case kIdShadowSecondary:
            RecordUndoStep();
            (id == kIdShadowPrimary ? s.ShadowEnableMain : s.ShadowEnableSub) = checked(id);
            UpdateEnabledStates();
            RequestPreview();
            return;
        case kIdPrimaryLight:
        case kIdSecondaryLight:
        case kIdAmbientLight:
            // The primary, secondary and ambient ids map to kLightPrimary, kLightPrimary - 1 and
            // kLightPrimary - 2.
            SelectLight(kLightPrimary - (id - kIdPrimaryLight));
            return;
        default:
            // A lock id toggles its own panel's lock.
            if (id >= kIdLockFirst && id < kIdLockFirst + kPanelCount) {
                SetLocked(id - kIdLockFirst, !locks_[id - kIdLockFirst]);
                UpdateEnabledStates();
                tabs_->update();
            }
    }
}

bool EditorDialog::FinalRenderAndClose() {
    // Capturing first makes the frame on screen the style that is rendered.
    CaptureMotion();
    // The render lets waiting messages through; the style pictures wait until it is over.
    struct PicturesPaused {
        PaletteBox* box;
        // The pictures resume in the destructor, so this also happens when the render throws.
        explicit PicturesPaused(PaletteBox* b) : box(b) { box->PausePictures(true); }
        ~PicturesPaused() { box->PausePictures(false); }
    } paused(styleBox_);
    bool done = false;
    try {
        // The render works in place on the buffers the previews read too (melting rewrites the mask,
        // shading the colour rows): a cancelled or failed render puts them back as they were, so that the
        // previews and the next OK start from the picture itself.
        SourceKept kept(*app_.colour, *app_.mask);
        // The render covers the whole image and uses the progress sink and cancel flag that
        // FinalRender provides. When finalRenderWrap_ is set, it runs around the render.
        const auto render = [this](ProgressSink* sink, const volatile int* cancel) {
            return RenderImage(app_, *app_.colour, *app_.mask, nullptr, sink, cancel);
        };
        // host_.WriteImage is handed to FinalRender to write the result out.
        done = FinalRender(
            this,
            [&](ProgressSink* sink, const volatile int* cancel) {
                return finalRenderWrap_ ? finalRenderWrap_(sink, cancel, render) : render(sink, cancel);
            },
            [this] { host_.WriteImage(); });
        // Only a completed render keeps the new buffers; otherwise kept's destructor copies the
        // saved ones back.
        kept.completed = done;
    } catch (int code) {
        // On a throw, kept is destroyed during unwinding, so the buffers are restored before the
        // failure is reported and a new preview is requested.
        FinalRenderFailed(code);
        return false;
    } catch (const std::bad_alloc&) {
        FinalRenderFailed(kFailureOutOfMemory);
        return false;
    }
    if (done) {
        accept();
    } else if (previewWaits_) {
        previewWaits_ = false;
        RequestPreview();
    }
    return done;
}

void EditorDialog::FinalRenderFailed(int code) {
    // The message tells what failed; the dialog stays open over the untouched picture, so the style is
    // not lost and OK may be tried again.
    app_.ReportFailure(code);
    // Setting the status back to kStatusOpen lets motion ticks run again; MotionTick stops motion
    // under any other status.
    app_.status = kStatusOpen;
    RequestPreview();
}

// Both buffers are copied whole at construction.
EditorDialog::SourceKept::SourceKept(IMAGE& colour, IMAGE& mask)
    : colour_(colour), mask_(mask), colourCopy_(kVmemPagingFile), maskCopy_(kVmemPagingFile) {
    colourCopy_.CopyFrom(colour);
    maskCopy_.CopyFrom(mask);
}

EditorDialog::SourceKept::~SourceKept() {
    if (completed) return;
    colour_.CopyFrom(colourCopy_);
    mask_.CopyFrom(maskCopy_);
}

void EditorDialog::SaveLastState() {
    // Locks, channel, colour mode, page and tab position go into settings_ before they are
    // written.
    for (int i = 0; i < kPanelCount; ++i)
        settings_.Lock[i] = locks_[i] ? 1 : 0;
    settings_.Channel = channel_;
    settings_.ColorMode = swatch_->Mode();
    settings_.Page = tabs_->Current();
    const QPoint p = tabs_->GetPosition();
    settings_.PosX = p.x();
    settings_.PosY = p.y();
    if (!WriteSettings(app_.stateFile, app_.style, settings_,
                       {&stylePalette_, &texturePalette_, &environmentPalette_})) {
        // errno is read right after the failed write, before the message is built.
        const int why = errno;
        Tell("The style, the palettes and the settings could not be saved in \"" + app_.stateFile +
             "\": " + std::strerror(why) + ".");
    }
}

// closing_ makes the shutdown run only once, however many times done is called. StopMotion runs
// before closing_ is set, so the style it restores is the one SaveLastState writes.
void EditorDialog::done(int result) {
    if (!closing_) {
        // However the dialog closes, a running motion gives back the style from before it started
        // (OK has captured it already).
        StopMotion(true);
        closing_ = true;
        startUpTimer_.stop();
        SaveLastState();
    }
    QDialog::done(result);
}

void EditorDialog::closeEvent(QCloseEvent* e) {
    // The close is turned into reject, which goes through done, so the state is saved.
    e->ignore();
    reject();
}

int EditorDialog::Count(bool texture) const {
    return (texture ? texturePalette_ : environmentPalette_).Count();
}

std::string EditorDialog::Path(bool texture, int index) const {
    return (texture ? texturePalette_ : environmentPalette_).GetPath(index);
}

void EditorDialog::StartMotion() {
    // A second start does nothing.
    if (motionRunning_) return;
    motionTimer_.start(kMotionTimerMs);
    motionRunning_ = true;
    if (auto* m = dynamic_cast<BitmapButton*>(FindControl(this, kIdMotion))) m->SetChecked(true);
    FindControl(this, kIdCapture)->setEnabled(true);
    // Motion starts from the clock's seconds and the MotionDevide setting.
    motion_.Start(motionClock_(), settings_.MotionDevide);
    // This undo step gives Undo a step to return to when motion is stopped with restore.
    RecordUndoStep();
    // Kept apart from the history: a step recorded while motion runs (a field taking the focus, a
    // texture chosen) must not make stopping restore a motion frame.
    motionStart_ = app_.style;
}

// Without restore, the record keeps the last frame. With restore, Undo returns to the latest step;
// if a step was recorded during motion, that step holds a motion frame, so the record is then set
// to motionStart_ and shown.
void EditorDialog::StopMotion(bool restore) {
    if (!motionRunning_) return;
    motionTimer_.stop();
    motionRunning_ = false;
    if (auto* m = dynamic_cast<BitmapButton*>(FindControl(this, kIdMotion))) m->SetChecked(false);
    FindControl(this, kIdCapture)->setEnabled(false);
    if (!restore) return;
    Undo();
    if (!(app_.style == motionStart_)) {
        app_.style = motionStart_;
        ShowHistoryStep();
    }
}

void EditorDialog::CaptureMotion() {
    if (!motionRunning_) return;
    StopMotion(false);
    // Before the first tick the screen still shows the style from the start, which the live record holds.
    if (motion_.Frame() >= 0) app_.style = motion_.Shown();
    // Motion moves the colour as red, green and blue; the other form follows it.
    if (!locks_[kGroupMaterial]) swatch_->Sync(false, ColorSwatch::kModeRgb);
    Refresh();
    RequestPreview();
}

void EditorDialog::MotionTick() {
    if (!motionRunning_) return;
    // Any status other than kStatusOpen stops motion without restoring.
    if (app_.status != kStatusOpen) {
        StopMotion(false);
        return;
    }
    // Tick writes the next frame into the record, given the locks.
    motion_.Tick(app_.style, locks_, this);
    texturePalette_.SyncWithCurrentImage();
    environmentPalette_.SyncWithCurrentImage();
    // The controls are redrawn only when MotionUiDisp is set. A preview is requested every tick,
    // coalesced with any request already waiting.
    if (settings_.MotionUiDisp) Refresh();
    RequestPreview();
}

}  // namespace editor
