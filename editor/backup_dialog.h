// The Backup and Restore dialog: in backup mode it gathers a pack of the palettes' styles and pictures
// for the chosen scope and writes it on OK; in restore mode it copies a pack's files into a folder,
// asks about files that are already there, and points the palettes at what it restored.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <functional>

#include "library/pack_backup.h"
#include "library/pack_file.h"
#include "library/pack_restore.h"
#include "library/settings.h"

namespace editor {

// What the dialog works on: the three palettes, the data folders and the settings it reads and changes.
struct PackContext {
    PaletteList& styles;
    PaletteList& textures;
    PaletteList& environments;
    std::string styleFolder, textureFolder, foregroundFolder;
    StyleParameters& style;  // the work folder lives in it
    EditorSettings& settings;
};

class BackupDialog : public QDialog {
  public:
    enum class Mode { Backup, Restore };
    BackupDialog(Mode mode, const std::string& packPath, PackContext context, QWidget* parent = nullptr);

    // How a clash is decided; the Existing File dialog by default (tests answer themselves).
    AskClash askClash;
    // How folders are chosen ("Refer").
    std::function<QString(const QString& start)> chooseFolder;

    QStringList Lines() const;
    bool OkEnabled() const;
    // What OK does: write the pack, or restore it; false keeps the dialog open.
    bool Run();

  protected:
    void accept() override;

  private:
    void Gather();
    void ShowLines(const std::vector<std::string>& lines);
    void ShowErrors(const std::vector<std::string>& errors);
    bool Restore();

    Mode mode_;
    std::string packPath_;
    PackContext context_;
    PackBuilder builder_;
    PackReader reader_;
    QListWidget* list_;
    QRadioButton* scopes_[3];
    QLineEdit* destination_ = nullptr;
    std::string proposed_;  // the destination the dialog proposed
    QCheckBox* changeWork_ = nullptr;
    QPushButton* ok_;
};

// The Existing File dialog: what to do with a file of the pack whose name is taken by another file.
class ExistingFileDialog : public QDialog {
  public:
    ExistingFileDialog(const std::string& storedName, const std::string& kind, QWidget* parent = nullptr);
    ClashAnswer Answer() const { return answer_; }

  private:
    ClashAnswer answer_;
    QLineEdit* newName_;
};

}  // namespace editor
