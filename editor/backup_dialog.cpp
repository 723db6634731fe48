/*
 * Implements one dialog for writing and for restoring a style pack, chosen by mode_. In backup
 * mode the scope buttons store their index in context_.settings.BackupMode and call Gather, which
 * rebuilds builder_ and lists its summary; OK is enabled only when gathering succeeded, and
 * accepting writes builder_ to packPath_. In restore mode the constructor opens the pack with
 * reader_ and lists its entries; accepting calls Restore, which checks the destination, reopens
 * the pack and hands name clashes to askClash. accept closes the dialog only when Run succeeds;
 * otherwise the errors stay in the list.
 */
#include "editor/backup_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "editor/control_ids.h"
#include "editor/dialog_units.h"
#include "editor/glyphs.h"
#include "editor/string_messages.h"
#include "filter/strings.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace editor {

namespace {

// Limit, in UTF-8 bytes, for a folder picked with Refer and for a folder stored as the working
// folder.
constexpr int kMaxFolderBytes = 255;

// Geometry is given in dialog units and converted with du; an id of 0 leaves the widget without a
// control id and tooltip.
QWidget* Place(QWidget* w, const DialogUnits& du, int id, int x, int y, int width, int height) {
    w->setGeometry(du.Rect(x, y, width, height));
    if (id) {
        SetControlId(w, id);
        SetTooltipFromId(w);
    }
    return w;
}

}  // namespace

BackupDialog::BackupDialog(Mode mode, const std::string& packPath, PackContext context, QWidget* parent)
    : QDialog(parent), mode_(mode), packPath_(packPath), context_(context) {
    setWindowIcon(ProgramIcon());
    setWindowTitle(QString::fromUtf8(FilterString(mode == Mode::Backup ? 502 : 503)));
    const DialogUnits du(font());
    const bool backup = mode == Mode::Backup;
    int listTop = 0;
    if (backup) {
        auto* group = new QGroupBox(QStringLiteral("Backup"), this);
        Place(group, du, 2607, 7, 5, 296, 28);
        const char* captions[3] = {"Only the current style", "All styles (standard)", "Complete"};
        const int ids[3] = {2600, 2601, 2703}, xs[3] = {8, 108, 208}, widths[3] = {98, 98, 80};
        for (int i = 0; i < 3; ++i) {
            scopes_[i] = new QRadioButton(QString::fromLatin1(captions[i]), group);
            Place(scopes_[i], du, ids[i], xs[i], 13, widths[i], 11);
            // Choosing a scope saves it at once and gathers again, so the list and OK follow the
            // radio buttons.
            connect(scopes_[i], &QRadioButton::clicked, this, [this, i] {
                context_.settings.BackupMode = i;
                Gather();
            });
        }
        // With no current style, the first scope cannot be chosen, and a stored mode of 0 falls
        // back to 1.
        if (context_.styles.Current() < 0) {
            scopes_[0]->setEnabled(false);
            if (context_.settings.BackupMode == 0) context_.settings.BackupMode = 1;
        }
        // The clamp picks which button shows as checked; e.g. a stored 5 checks the third button.
        const int scope = std::clamp(context_.settings.BackupMode, 0, 2);
        scopes_[scope]->setChecked(true);
        // The list starts 8 dialog units below the group: at 41 under the 28-high backup group, or
        // at 57 under the 44-high restore group.
        listTop = 5 + 28 + 8;
    } else {
        for (QRadioButton*& r : scopes_)
            r = nullptr;
        auto* group = new QGroupBox(QStringLiteral("Restore"), this);
        Place(group, du, 2608, 7, 5, 296, 44);
        Place(new QLabel(QStringLiteral("Copy Destination"), group), du, 2609, 8, 13, 80, 10);
        destination_ = new QLineEdit(group);
        Place(destination_, du, 2602, 88, 12, 160, 12);
        auto* refer = new QPushButton(QStringLiteral("Refer"), group);
        Place(refer, du, 2603, 252, 11, 38, 14);
        changeWork_ = new QCheckBox(QStringLiteral("Change the working folder to copy destination"), group);
        Place(changeWork_, du, 2604, 8, 29, 280, 11);
        changeWork_->setChecked(context_.settings.RestoreWork != 0);
        // The proposed text is remembered so that Restore can tell it apart from a folder the user
        // typed or chose.
        proposed_ = context_.style.PathDefault;
        destination_->setText(QString::fromStdString(proposed_));
        destination_->setCursorPosition(static_cast<int>(destination_->text().size()));
        destination_->setToolTip(destination_->text());
        connect(destination_, &QLineEdit::textChanged, this,
                [this](const QString& t) { destination_->setToolTip(t); });
        chooseFolder = [this](const QString& start) {
            return QFileDialog::getExistingDirectory(this, QString::fromUtf8(FilterString(550)), start);
        };
        connect(refer, &QPushButton::clicked, this, [this] {
            const QString chosen = chooseFolder(destination_->text());
            // An empty result means the folder dialog was cancelled; a longer path is ignored, and
            // the field keeps its text.
            if (!chosen.isEmpty() && chosen.toUtf8().size() <= kMaxFolderBytes) destination_->setText(chosen);
        });
        listTop = 5 + 44 + 8;
    }
    list_ = new QListWidget(this);
    Place(list_, du, 2606, 7, listTop, 296, 140);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    Place(ok_, du, 1, 199, listTop + 146, 50, 14);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Place(cancel, du, 2, 253, listTop + 146, 50, 14);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The height is the list top + 140 for the list + 6 gap + 14 for the buttons + 6 margin; e.g.
    // 207 dialog units in backup mode.
    setFixedSize(du.X(310), du.Y(listTop + 166));
    // Each clash asks the user through a modal ExistingFileDialog and returns its answer to
    // RestorePack.
    askClash = [this](const std::string& stored, const std::string& kind) {
        ExistingFileDialog ask(stored, kind, this);
        ask.exec();
        return ask.Answer();
    };

    // Backup mode gathers at once, so the list and OK match the checked scope when the dialog
    // opens.
    if (backup) {
        Gather();
        return;
    }
    // A pack that cannot be opened leaves the error in the list and OK disabled.
    if (!reader_.Open(packPath_)) {
        ShowErrors({std::string(FilterString(reader_.error)) + " " + packPath_});
        return;
    }
    std::vector<std::string> lines;
    char text[512];
    std::snprintf(text, sizeof text, FilterString(553),
                  std::string(platform::FileNamePart(packPath_)).c_str());
    lines.push_back(text);
    // The size shown adds kPackHeaderSize to the entries' total.
    std::snprintf(text, sizeof text, FilterString(554), reader_.styles,
                  static_cast<int>(reader_.entries.size()),
                  FormatPackSize(kPackHeaderSize + reader_.total).c_str());
    lines.push_back(text);
    lines.emplace_back();
    lines.push_back(FilterString(562));
    lines.push_back(FilterString(563));
    lines.emplace_back();
    // Entries are numbered from 1, in the order the reader holds them.
    for (std::size_t i = 0; i < reader_.entries.size(); ++i) {
        std::snprintf(text, sizeof text, "%d. %s (%d byte)", static_cast<int>(i) + 1,
                      reader_.entries[i].storedName.c_str(), static_cast<int>(reader_.entries[i].size));
        lines.push_back(text);
    }
    ShowLines(lines);
}

void BackupDialog::ShowLines(const std::vector<std::string>& lines) {
    list_->clear();
    for (const std::string& line : lines)
        list_->addItem(QString::fromStdString(line));
}

void BackupDialog::ShowErrors(const std::vector<std::string>& errors) {
    // A heading line and a blank line come before the errors; OK is disabled, and callers that
    // allow a retry enable it again.
    std::vector<std::string> lines = {FilterString(569), ""};
    lines.insert(lines.end(), errors.begin(), errors.end());
    ShowLines(lines);
    ok_->setEnabled(false);
}

void BackupDialog::Gather() {
    const BackupSources sources{context_.styles,           context_.textures,      context_.environments,
                                context_.styleFolder,      context_.textureFolder, context_.foregroundFolder,
                                context_.style.PathDefault};
    // builder_ is rebuilt from the current scope on every call, and the summary is shown even when
    // gathering failed.
    const bool ok = GatherBackup(context_.settings.BackupMode, sources, packPath_, builder_);
    ShowLines(BackupSummary(context_.settings.BackupMode, builder_));
    ok_->setEnabled(ok);
}

QStringList BackupDialog::Lines() const {
    QStringList lines;
    for (int i = 0; i < list_->count(); ++i)
        lines << list_->item(i)->text();
    return lines;
}

bool BackupDialog::OkEnabled() const {
    return ok_->isEnabled();
}

bool BackupDialog::Restore() {
    std::string folder = destination_->text().toStdString();
    // Only the folder the dialog proposed is cut at the extension of its last part (a file name in
    // place of a folder), and only when no such folder exists; a folder the user typed or chose is taken
    // as it is ("photos.2020", "/home/u/.styles").
    const std::size_t dot = folder.rfind('.');
    // The test dot > rfind('/') keeps the dot in the last part: an unchanged proposal
    // "/home/u/Gold.as" that is not an existing folder becomes "/home/u/Gold", while "/a.b/c" has
    // its dot in an earlier part and is left alone.
    if (folder == proposed_ && dot != std::string::npos && dot > folder.rfind('/') &&
        !QDir(QString::fromStdString(folder)).exists())
        folder.erase(dot);
    // A relative folder would be the host program's current folder, wherever that is.
    if (!platform::IsAbsolutePath(folder)) {
        platform::Ui().ShowMessage({"The copy destination must be a full folder path.\n" + folder,
                                    FilterString(kStringProductTitle), platform::Buttons::Ok,
                                    platform::Icon::Exclamation, platform::Answer::Ok});
        return false;
    }
    if (!CheckFolder(folder)) return false;
    // The pack is opened again on every attempt, so a retry after a failed restore reads it
    // afresh.
    if (!reader_.Open(packPath_)) {
        ShowErrors({std::string(FilterString(reader_.error)) + " " + packPath_});
        return false;
    }
    const RestoreResult result = RestorePack(reader_, folder, askClash);
    if (!result.ok) {
        ShowErrors(result.errors);
        ok_->setEnabled(true);  // the pack is good: OK tries again once the cause is mended
        return false;
    }
    // Only a restore that yields a theme reloads the texture, environment and style palettes from
    // it.
    if (!result.themePath.empty())
        ReloadPalettesFromTheme(result.themePath, context_.textures, context_.environments, context_.styles);
    // The working folder changes only when the box is ticked and the path fits in 255 bytes; the
    // tick itself is saved either way.
    if (changeWork_->isChecked() && folder.size() <= kMaxFolderBytes) {
        std::snprintf(context_.style.PathDefault, kPathBufferSize, "%s", folder.c_str());
        context_.settings.PathUser = folder;
    }
    context_.settings.RestoreWork = changeWork_->isChecked() ? 1 : 0;
    return true;
}

bool BackupDialog::Run() {
    if (mode_ == Mode::Restore) return Restore();
    // Backup writes what the last Gather put into builder_.
    if (!builder_.Write(packPath_)) {
        ShowErrors(builder_.errors);
        return false;
    }
    return true;
}

// On failure the dialog stays open, with the errors listed.
void BackupDialog::accept() {
    if (Run()) QDialog::accept();
}

ExistingFileDialog::ExistingFileDialog(const std::string& storedName, const std::string& kind,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Existing File"));
    setWindowIcon(ProgramIcon());
    const DialogUnits du(font());
    char text[1024];
    std::snprintf(text, sizeof text, FilterString(568), storedName.c_str(), kind.c_str());
    auto* line = new QLabel(QString::fromUtf8(text), this);
    Place(line, du, 2611, 7, 7, 250, 10);
    auto* rename = new QPushButton(QStringLiteral("Copy with different file name "), this);
    Place(rename, du, 2610, 7, 22, 120, 14);
    // The rename button is the default, so Enter asks for a copy under the name in the field.
    rename->setDefault(true);
    newName_ = new QLineEdit(QString::fromStdString(storedName), this);
    Place(newName_, du, 2612, 131, 23, 126, 12);
    struct Choice {
        const char* caption;
        int id;
        Clash decision;
        int x;
    };
    // Every choice closes the dialog as accepted; the decision itself is read from answer_, so
    // Cancel copy and Abort copy also come back as Accepted.
    const Choice choices[] = {{"Overwrite", 1, Clash::Overwrite, 7},
                              {"Overwrite all", 2614, Clash::OverwriteAll, 70},
                              {"Cancel copy", 2, Clash::Skip, 133},
                              {"Abort copy", 2613, Clash::Abort, 196}};
    for (const Choice& c : choices) {
        auto* b = new QPushButton(QString::fromLatin1(c.caption), this);
        Place(b, du, c.id, c.x, 42, 61, 14);
        const Clash decision = c.decision;
        connect(b, &QPushButton::clicked, this, [this, decision] {
            answer_ = {decision, ""};
            done(QDialog::Accepted);
        });
    }
    connect(rename, &QPushButton::clicked, this, [this] {
        // An empty name keeps the dialog open.
        if (newName_->text().trimmed().isEmpty()) return;
        answer_ = {Clash::Rename, newName_->text().toStdString()};
        done(QDialog::Accepted);
    });
    setFixedSize(du.X(264), du.Y(63));
}

}  // namespace editor
