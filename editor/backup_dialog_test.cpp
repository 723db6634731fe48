/*
 * Tests the editor's pack dialogs end to end: the fixture hooks a runner into the editor dialog
 * that replaces the user, so each save or load of a pack plays `before` on the dialog, records its
 * lines, then presses OK. The tests check the three backup scopes by the number of styles in the
 * written pack, a restore into a new folder, how a typed destination is judged, a restore that
 * fails and is retried, and a pack that cannot be read. Messages and answers pass through the
 * fixture's `ui`, where Yes answers are queued in advance and shown messages are read back.
 */
#include "editor/backup_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "editor/control_ids.h"
#include "editor/editor_dialog.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"
#include "testdata/editor_run.h"

namespace fs = std::filesystem;

namespace editor {
namespace {

// The editor over a small disc in a module folder of its own, its pack dialogs run without a window.
struct PackDialogFixture : testing::Test, EditorRun {
    // Reset per test by assignment; when empty the runner goes straight to OK.
    std::function<void(BackupDialog&)> before;  // what the user does in the pack dialog before OK
    QStringList lines;

    void SetUp() override {
        ASSERT_TRUE(OpenRun(80, 60));
        StartDialog();
        // Stands in for the modal run of the dialog. The && keeps Run from being called when OK is
        // disabled, and the returned value is what the editor takes as the dialog's result.
        dialog->SetPackDialogRunner([this](BackupDialog& d) {
            if (before) before(d);
            lines = d.Lines();
            return d.OkEnabled() && d.Run();
        });
    }
    // Gives -1 for a pack that will not open, so a failed write is not mistaken for a pack with no
    // styles.
    int Styles(const std::string& pack) {
        PackReader r;
        return r.Open(pack) ? r.styles : -1;
    }
};

TEST_F(PackDialogFixture, BackupScopesThroughTheDialogAndARestoreIntoANewFolder) {
    PaletteList& styles = dialog->StylePalette();
    ASSERT_GT(styles.Count(), 3);
    // Selecting a single style makes the first scope write 1 style, while the other two write
    // every style in the palette, as `counts` expects.
    styles.Select(2, false);
    const int counts[3] = {1, styles.Count(), styles.Count()};
    // The control ids of the scope radio buttons, in scope order; clicking one is the only input
    // the user gives before OK.
    const int radios[3] = {2600, 2601, 2703};
    for (int scope = 0; scope < 3; ++scope) {
        SCOPED_TRACE(scope);
        before = [&](BackupDialog& d) {
            dynamic_cast<QRadioButton*>(FindControl(&d, radios[scope]))->click();
        };
        const std::string pack = module / ("scope" + std::to_string(scope) + ".asz");
        dialog->SaveFile(QString::fromStdString(pack));
        EXPECT_EQ(Styles(pack), counts[scope]);
        // The scope chosen is stored in the settings as its index, 0 to 2.
        EXPECT_EQ(dialog->Settings().BackupMode, scope);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0].toStdString(), "Back up file name : scope" + std::to_string(scope) + ".asz");
    }

    // Restore the complete pack into a folder that does not exist yet (made after a Yes).
    const std::string target = module / "restored/here";
    before = [&](BackupDialog& d) {
        dynamic_cast<QLineEdit*>(FindControl(&d, 2602))->setText(QString::fromStdString(target));
        dynamic_cast<QCheckBox*>(FindControl(&d, 2604))->setChecked(true);
    };
    // The Yes answers the question about making the missing folder; without it nothing is
    // restored.
    ui.QueueAnswer(platform::Answer::Yes);
    dialog->LoadFile(QString::fromStdString(module / "scope2.asz"));
    EXPECT_TRUE(fs::exists(target + "/scope2.ass"));
    EXPECT_EQ(lines[3].toStdString(), "When you click OK, the file shown blow will be copied ");
    // An rfind at position 0 is a starts-with test: the first style path must begin with the
    // restore folder.
    EXPECT_EQ(styles.GetPath(0).rfind(target, 0), 0u) << "the style palette lists the restored styles";
    // The checked box made the restore move the work folder and save RestoreWork as 1.
    EXPECT_STREQ(app.style.PathDefault, target.c_str());
    EXPECT_EQ(dialog->Settings().RestoreWork, 1);
}

TEST_F(PackDialogFixture, TheDestinationIsTakenAsTypedAndMustBeAFullPath) {
    dialog->SaveFile(QString::fromStdString(module / "p.asz"));
    ASSERT_TRUE(fs::exists(module / "p.asz"));
    fs::create_directories(module / "kept.styles");
    struct Case {
        std::string typed;
        std::string restoredInto;  // empty: refused, nothing written
    } cases[] = {
        {module / "kept.styles", module / "kept.styles"},  // a folder that exists
        {module / "photos.2020", module / "photos.2020"},  // a new folder typed with a period
        {"relative/folder", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The lambda holds `c` by reference, so each pass of the loop types its own case.
        before = [&](BackupDialog& d) {
            dynamic_cast<QLineEdit*>(FindControl(&d, 2602))->setText(QString::fromStdString(c.typed));
        };
        // Clearing per case lets a refused path be checked for exactly one message, its own.
        ui.shown.clear();
        // Used only when the typed folder is missing; the refused cases never reach the question.
        ui.QueueAnswer(platform::Answer::Yes);  // make a new folder
        dialog->LoadFile(QString::fromStdString(module / "p.asz"));
        if (c.restoredInto.empty()) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, "The copy destination must be a full folder path.\n" + c.typed);
        } else {
            EXPECT_TRUE(fs::exists(c.restoredInto + "/p.ass"));
        }
    }
    // The folder typed with a period is made whole, not cut at the period as if it were a file
    // name with an extension.
    EXPECT_FALSE(fs::exists(module / "photos"));
}

TEST_F(PackDialogFixture, AFailedRestoreCanBeTriedAgain) {
    dialog->SaveFile(QString::fromStdString(module / "p.asz"));
    const std::string target = module / "out";
    fs::create_directories(target);
    before = [&](BackupDialog& d) {
        dynamic_cast<QLineEdit*>(FindControl(&d, 2602))->setText(QString::fromStdString(target));
        // The restore fails once: a folder stands where the theme goes and cannot be overwritten.
        fs::create_directories(target + "/p.ass/inside");
        // Always answering Overwrite keeps the clash off a dialog; the overwrite itself fails
        // because a folder stands in the way.
        d.askClash = [](const std::string&, const std::string&) { return ClashAnswer{Clash::Overwrite, ""}; };
        // The first Run, made inside `before`, fails and OK stays enabled; removing the folder
        // then lets the runner's own Run succeed.
        EXPECT_FALSE(d.Run());
        EXPECT_TRUE(d.OkEnabled());
        fs::remove_all(target + "/p.ass");
    };
    dialog->LoadFile(QString::fromStdString(module / "p.asz"));
    EXPECT_TRUE(fs::is_regular_file(target + "/p.ass"));
}

TEST_F(PackDialogFixture, ABrokenPackShowsTheErrorAndWritesNothing) {
    // 200000 bytes of one letter, which the reader refuses as a pack.
    WriteFile(module / "broken.asz", std::string(200000, 'x'));
    const std::string target = module / "out";
    fs::create_directories(target);
    before = [&](BackupDialog& d) {
        dynamic_cast<QLineEdit*>(FindControl(&d, 2602))->setText(QString::fromStdString(target));
    };
    dialog->LoadFile(QString::fromStdString(module / "broken.asz"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("*** Error ***"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Wrong file format.")));
    // The target stays empty: not even a partial copy is left behind.
    EXPECT_TRUE(fs::is_empty(target));
}

}  // namespace
}  // namespace editor
