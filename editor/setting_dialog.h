// The Setting dialog: how sizes are measured, where textures are laid, whether locks are kept, the
// motion controls and their frame rate, and the work folder. OK takes every value (after the work folder
// has been checked or made); Cancel changes nothing.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include "filter/style_parameters.h"
#include "library/settings.h"

namespace editor {

class SettingDialog : public QDialog {
  public:
    SettingDialog(StyleParameters& style, EditorSettings& settings, QWidget* parent = nullptr);

    // Checks the work folder in the field and, when it is usable, takes every value; false keeps the
    // dialog open.
    bool Take();

    // How folders are chosen ("Refer"); a test puts its own chooser here.
    std::function<QString(const QString& start)> chooseFolder;

  protected:
    void accept() override;

  private:
    void UpdateFixedField();

    StyleParameters& style_;
    EditorSettings& settings_;
    QRadioButton* canvas_;
    QRadioButton* object_;
    QRadioButton* fixed_;
    QLineEdit* fixedSize_;
    QRadioButton* textureObject_;
    QRadioButton* textureCanvas_;
    QCheckBox* saveLock_;
    QCheckBox* eraseOut_;
    QCheckBox* motionUi_;
    QComboBox* frameRate_;
    QLineEdit* folder_;
    QCheckBox* copyImages_;
};

}  // namespace editor
