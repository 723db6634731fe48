/*
 * Builds the Setting dialog's controls at fixed dialog-unit positions and shows the present values
 * of the style parameters and editor settings it holds by reference. Values are written back only
 * through Take. OK runs accept, which calls Take; Take first passes the work folder to CheckFolder
 * and writes nothing when that refuses it. Cancel rejects without touching either structure. Refer
 * asks chooseFolder for a folder and, when the answer fits, puts it in the folder field for Take
 * to check.
 */
#include "editor/setting_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "editor/control_ids.h"
#include "editor/dialog_units.h"
#include "editor/glyphs.h"
#include "editor/string_messages.h"
#include "filter/strings.h"
#include "platform/ui_services.h"

namespace editor {

namespace {

// Limit on a folder taken from Refer, counted in UTF-8 bytes rather than characters; it matches
// the limit CheckFolder applies when OK is pressed.
constexpr int kMaxFolderBytes = 255;

}  // namespace

SettingDialog::SettingDialog(StyleParameters& style, EditorSettings& settings, QWidget* parent)
    : QDialog(parent), style_(style), settings_(settings) {
    setWindowTitle(QStringLiteral("Setting"));
    setWindowIcon(ProgramIcon());
    const DialogUnits du(font());
    // Places a control by dialog units, which follow the font; an id of zero (the group boxes and
    // the label) gives the control neither an id nor a tooltip.
    auto place = [&](QWidget* w, int id, int x, int y, int width, int height) {
        w->setGeometry(du.Rect(x, y, width, height));
        if (id) {
            SetControlId(w, id);
            SetTooltipFromId(w);
        }
        return w;
    };
    auto* scale = new QGroupBox(QStringLiteral("Scale Standard"), this);
    place(scale, 0, 7, 5, 276, 32);
    object_ = new QRadioButton(QStringLiteral("Object"), scale);
    canvas_ = new QRadioButton(QStringLiteral("Canvas"), scale);
    fixed_ = new QRadioButton(QStringLiteral("Fixed"), scale);
    fixedSize_ = new QLineEdit(scale);
    place(object_, 2501, 8, 14, 50, 11);
    place(canvas_, 2500, 62, 14, 50, 11);
    place(fixed_, 2502, 116, 14, 46, 11);
    place(fixedSize_, 2509, 166, 13, 60, 12);
    // The three radios share the group box as parent, so they exclude one another; any toggle
    // re-decides whether the size field can be edited.
    for (QRadioButton* r : {object_, canvas_, fixed_})
        connect(r, &QRadioButton::toggled, this, [this] { UpdateFixedField(); });

    auto* arrangement = new QGroupBox(QStringLiteral("Texture Arrangement"), this);
    place(arrangement, 0, 7, 41, 276, 28);
    textureObject_ = new QRadioButton(QStringLiteral("Object"), arrangement);
    textureCanvas_ = new QRadioButton(QStringLiteral("Canvas"), arrangement);
    place(textureObject_, 2718, 8, 13, 50, 11);
    place(textureCanvas_, 2717, 62, 13, 50, 11);

    saveLock_ = new QCheckBox(QStringLiteral("Save the lock state"), this);
    eraseOut_ = new QCheckBox(QStringLiteral("Clear outside of the object"), this);
    motionUi_ = new QCheckBox(QStringLiteral("Display Motion UI"), this);
    place(saveLock_, 2508, 10, 74, 230, 11);
    place(eraseOut_, 2503, 10, 87, 230, 11);
    place(motionUi_, 2712, 10, 100, 120, 11);
    auto* rateLabel = new QLabel(QStringLiteral("Frame rate"), this);
    place(rateLabel, 0, 174, 101, 50, 10);
    frameRate_ = new QComboBox(this);
    place(frameRate_, 2713, 226, 99, 56, 13);
    // The combo's index is the stored MotionDevide value: index 0 is a rate of 2 and index 6 a
    // rate of 128.
    for (int rate : {2, 4, 8, 16, 32, 64, 128})
        frameRate_->addItem(QString::number(rate));

    auto* work = new QGroupBox(QStringLiteral("Work Folder"), this);
    place(work, 0, 7, 117, 276, 46);
    folder_ = new QLineEdit(work);
    place(folder_, 2504, 8, 13, 216, 12);
    auto* refer = new QPushButton(QStringLiteral("Refer"), work);
    place(refer, 2505, 228, 12, 40, 14);
    copyImages_ = new QCheckBox(
        QStringLiteral("Copy the texture and the environmental image file to the work folder"), work);
    place(copyImages_, 2506, 8, 29, 264, 11);
    // The tooltip always carries the whole path, for paths longer than the field.
    connect(folder_, &QLineEdit::textChanged, this, [this](const QString& t) { folder_->setToolTip(t); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(ok, 1, 179, 170, 50, 14);
    place(cancel, 2, 233, 170, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(du.X(290), du.Y(191));

    chooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QString::fromUtf8(FilterString(550)), start);
    };
    connect(refer, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFolder(folder_->text());
        // An empty answer (the chooser was cancelled) or one over 255 bytes leaves the field as it
        // was, with no message shown.
        if (chosen.isEmpty() || chosen.toUtf8().size() > kMaxFolderBytes) return;
        folder_->setText(chosen);
    });

    // The present values.
    (style.ModeSize == 1 ? object_ : style.ModeSize == 2 ? fixed_ : canvas_)->setChecked(true);
    fixedSize_->setText(QString::number(style.FixSize));
    (style.TexLocate == 1 ? textureCanvas_ : textureObject_)->setChecked(true);
    saveLock_->setChecked(style.SaveLock != 0);
    eraseOut_->setChecked(style.EraseOut != 0);
    motionUi_->setChecked(settings.MotionUiDisp != 0);
    // A stored value outside 0 to 6 selects no item (index -1); Take then stores 0.
    frameRate_->setCurrentIndex(
        settings.MotionDevide >= 0 && settings.MotionDevide < 7 ? settings.MotionDevide : -1);
    folder_->setText(QString::fromUtf8(style.PathDefault));
    // Cursor at the end, so the last part of a long path is the visible one.
    folder_->setCursorPosition(static_cast<int>(folder_->text().size()));
    copyImages_->setChecked(settings.CopyRastra != 0);
    // Sets the size field's enabled state for the initial choice explicitly.
    UpdateFixedField();
}

void SettingDialog::UpdateFixedField() {
    fixedSize_->setEnabled(fixed_->isChecked());
}

bool SettingDialog::Take() {
    const std::string folder = folder_->text().toStdString();
    if (!CheckFolder(folder)) return false;
    settings_.PathUser = folder;
    style_.SaveLock = saveLock_->isChecked() ? 1 : 0;
    style_.EraseOut = eraseOut_->isChecked() ? 1 : 0;
    style_.ModeSize = object_->isChecked() ? 1 : fixed_->isChecked() ? 2 : 0;
    // FixSize is read only while Fixed is chosen, so an edit made under another choice is dropped;
    // toInt turns text that is no number into 0 and keeps negatives.
    if (fixed_->isChecked()) style_.FixSize = fixedSize_->text().toInt();
    style_.TexLocate = textureCanvas_->isChecked() ? 1 : 0;
    // No selection (-1) is stored as 0.
    settings_.MotionDevide = std::max(0, frameRate_->currentIndex());
    settings_.MotionUiDisp = motionUi_->isChecked() ? 1 : 0;
    // snprintf cuts the path to kPathBufferSize minus one bytes and always terminates it.
    std::snprintf(style_.PathDefault, kPathBufferSize, "%s", folder.c_str());
    settings_.CopyRastra = copyImages_->isChecked() ? 1 : 0;
    return true;
}

void SettingDialog::accept() {
    // Closing only on success keeps the dialog open after a refused folder, with the user's
    // entries intact.
    if (Take()) QDialog::accept();
}

}  // namespace editor
