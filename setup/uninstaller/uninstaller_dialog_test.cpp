/*
 * Drives UnInstallerDialog by calling Next, Back, Cancel and SelectAll directly, with a scripted
 * UI answering its questions. The tests check the pages reached, the texts and picture shown, and
 * which files the removal deletes or keeps. Sessions come from the TwoTitles fixture or from
 * InstalledPackage, which installs the bundled package unattended into a sandbox and starts a
 * test-mode removal session on it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "platform/ui_services.h"
#include "setup/installer/unattended_run.h"
#include "setup/uninstaller/removal_fixture.h"
#include "setup/uninstaller/uninstaller_dialog.h"
#include "testdata/scoped_locale.h"

namespace {

using setup::UnInstallerDialog;

// Page texts with only Ready and Check sections, so the other pages show empty text; Ready lists
// the selection and Check the files in use, as the last test expects.
constexpr const char* kTexts = "[[[Ready]]]\n%SELECT%\n[[[Check]]]\n<<<in use>>>\n%OCCUPIDE%\n";

// Holds a shared lock on a file, as the family's running programs do.
class HeldFile {
  public:
    // The shared lock lasts until the destructor closes the descriptor, so the file counts as in
    // use only inside the holder's scope.
    explicit HeldFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) { flock(fd_, LOCK_SH); }
    ~HeldFile() { close(fd_); }

  private:
    int fd_;
};

TEST(UnInstallerWizard, OneTitleSkipsSelectBothWaysAndCancelAsks) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    TwoTitles f(false);
    setup::RemovalSession session;
    ASSERT_TRUE(f.Start(session, true));
    UnInstallerDialog dialog(session);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "アンインストール - Shade Test <<< TEST >>>");
    EXPECT_FALSE(dialog.back->isEnabled());
    dialog.Next();
    // With at most one title, Next from Welcome lands on Ready and Back returns to Welcome.
    EXPECT_EQ(dialog.Page(), setup::kRemovalReady);
    dialog.Back();
    EXPECT_EQ(dialog.Page(), setup::kRemovalWelcome);

    // Answering No to the cancel question: the question is shown once and the dialog stays on
    // Welcome.
    ui.QueueAnswer(platform::Answer::No);
    dialog.Cancel();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "アンインストールを中止しますか？");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Page(), setup::kRemovalWelcome);

    // Test mode: the removal runs on Progress, deletes nothing, and Next then shows Finish.
    dialog.Next();
    // Goes to Ready, then to Check, which passes with nothing in use and goes straight on to
    // Progress; the test-mode removal leaves the program file in place and enables Next again.
    dialog.Next();
    EXPECT_EQ(dialog.Page(), setup::kRemovalProgress);
    EXPECT_TRUE(dialog.next->isEnabled());
    EXPECT_TRUE(session.selfDeletion);
    EXPECT_TRUE(std::filesystem::exists(f.install + "/prog"));
    dialog.Next();
    EXPECT_EQ(dialog.Page(), setup::kRemovalFinish);
    EXPECT_EQ(dialog.FinishText(), "タイトルが削除されました。\nShade Test")
        << "the portal's name with no list";
}

// The package installed into a sandbox, and a dry-run removal session on it in the locale given.
class InstalledPackage {
  public:
    // Copies the bundled package beside the build into the sandbox and installs it unattended;
    // install is the folder the installer chose.
    InstalledPackage() {
        const std::string package = root.Path() + "/package";
        std::filesystem::copy(SHEENOVA_BIN_DIR "/../package", package,
                              std::filesystem::copy_options::recursive);
        setup::SetupFolders folders;
        folders.module = folders.source = folders.script = package;
        setup::InstallerSession installer;
        installer.Start(folders);
        std::string why;
        setup::RunUnattended(installer, why);
        install = installer.installFolder;
    }
    bool Start(setup::RemovalSession& session) const {
        setup::SetupFolders folders;
        folders.module = folders.source = folders.script = install;
        // Test mode, in which the removal deletes nothing, as the first test checks.
        folders.testMode = true;
        return session.Start(folders);
    }
    platform::TestRoot root;
    std::string install;
};

TEST(UnInstallerWizard, TheLocaleChoosesTheLanguageOfEveryText) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    const ScopedLocale installedIn("ja_JP.UTF-8");  // the removal's language is its own choice
    InstalledPackage p;
    for (const char* file : {"UnInstallerLocal.so", "UnInstaller.en.txt"})
        EXPECT_TRUE(std::filesystem::exists(p.install + "/" + file)) << file;
    {
        const ScopedLocale english("en_US.UTF-8");
        setup::RemovalSession session;
        ASSERT_TRUE(p.Start(session));
        UnInstallerDialog dialog(session);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Uninstall - Sheenova-Shader <<< TEST >>>");
        auto shownTexts = [&dialog] {
            std::vector<QString> texts = {dialog.windowTitle(), QString::fromStdString(dialog.Heading())};
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->isVisibleTo(&dialog)) texts.push_back(label->text());
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->isVisibleTo(&dialog)) texts.push_back(button->text());
            // The log of the removal lists file names, which are the installation's (its shortcuts were
            // named in Japanese): they are no text of the window's.
            for (QPlainTextEdit* box : dialog.findChildren<QPlainTextEdit*>())
                if (box->isVisibleTo(&dialog) && dialog.Page() != setup::kRemovalProgress)
                    texts.push_back(box->toPlainText());
            return texts;
        };
        // Walks the pages with Next until Finish, at most six steps, checking each shown text for
        // characters from U+2E80 up, where the CJK blocks holding Japanese begin.
        for (int step = 0; step < 6 && dialog.Page() != setup::kRemovalFinish; ++step) {
            for (const QString& text : shownTexts())
                EXPECT_FALSE(
                    std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; }))
                    << "page " << dialog.Page() << ": " << text.toStdString();
            dialog.Next();
        }
        EXPECT_EQ(dialog.Page(), setup::kRemovalFinish);
        EXPECT_EQ(dialog.Heading(), "The removal is complete");
        EXPECT_EQ(dialog.FinishText(), "The titles have been removed.\nSheenova-Shader");
        // The English page texts came with the program and go with it.
        EXPECT_NE(
            session.progressLog.find(">Myself\r\nRastra.dl\r\nUnInstaller.txt\r\nUnInstaller.en.txt\r\n"),
            std::string::npos)
            << session.progressLog;
        // A fresh dialog on the used session still asks its cancel question in English, with its
        // own title as the caption.
        ui.QueueAnswer(platform::Answer::No);
        UnInstallerDialog again(session);
        again.Cancel();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "Do you want to stop the removal?");
        EXPECT_EQ(ui.shown[0].caption, again.windowTitle().toStdString());
    }
    // Back under the Japanese locale, the window title and heading use the product's Japanese
    // texts.
    setup::RemovalSession session;
    ASSERT_TRUE(p.Start(session));
    UnInstallerDialog dialog(session);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "アンインストール - Sheenova-Shader <<< TEST >>>");
    EXPECT_EQ(dialog.Heading(), "アンインストール") << "the product's own page texts";
    EXPECT_EQ(dialog.next->text().toStdString(), "次へ（&N）＞");
}

TEST(UnInstallerWizard, ChosenTitlesPictureInUseCheckAndRemoval) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    TwoTitles f;
    // The two-section texts written as UnInstaller.txt replace the page texts, so Ready and Check
    // show the lists checked below.
    WriteFile(f.install + "/UnInstaller.txt", kTexts);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(QString::fromStdString(f.install + "/title.png"));
    setup::RemovalSession session;
    ASSERT_TRUE(f.Start(session));
    UnInstallerDialog dialog(session);
    dialog.Next();
    ASSERT_EQ(dialog.Page(), setup::kRemovalSelect);
    EXPECT_FALSE(dialog.next->isEnabled()) << "nothing chosen yet";
    EXPECT_EQ(dialog.titleList->item(0, 0)->text().toStdString(), "Second Title");

    // The chosen titles' pictures in a grid of n x n cells: the first title has none (the portal's white
    // one stands in), the second a red one.
    dialog.titleList->selectRow(1);
    // One chosen title is enough to enable Next.
    EXPECT_TRUE(dialog.next->isEnabled());
    const QImage one = dialog.Picture();
    // With one title n = 1, so the square red picture is scaled to fit the whole picture keeping
    // its shape, and centred over the middle.
    EXPECT_EQ(one.pixelColor(one.width() / 2, one.height() / 2), QColor(Qt::red));
    dialog.titleList->selectRow(0);
    const QImage two = dialog.Picture();
    EXPECT_EQ(two.pixelColor(two.width() * 3 / 4, two.height() / 4), QColor(Qt::red)) << "column 1, row 0";
    EXPECT_EQ(two.pixelColor(two.width() / 4, two.height() / 4), QColor(Qt::white));
    EXPECT_EQ(two.pixelColor(two.width() * 3 / 4, two.height() * 3 / 4), QColor(Qt::white));
    dialog.titleList->selectRow(1);  // toggles the second off again
    EXPECT_EQ(session.Chosen(), std::vector<std::size_t>{0});
    dialog.SelectAll();
    EXPECT_TRUE(session.AllChosen());
    dialog.titleList->selectRow(1);
    // SelectAll and then toggling row 1 leaves only title 0 chosen again.
    EXPECT_EQ(session.Chosen(), std::vector<std::size_t>{0});

    dialog.Next();
    EXPECT_EQ(dialog.Page(), setup::kRemovalReady);
    // The Ready body lists the one chosen title by number.
    EXPECT_EQ(dialog.progressText->toPlainText().toStdString(), "1. Second Title");
    chmod((f.install + "/other").c_str(), 0444);  // read-only is not in use
    {
        // While the shared lock is held the file is in use: Next stops on Check listing its path,
        // and Next again re-runs the check and stays there.
        HeldFile held(f.install + "/other");
        dialog.Next();
        EXPECT_EQ(dialog.Page(), setup::kRemovalCheck);
        EXPECT_EQ(dialog.progressText->toPlainText().toStdString(), f.install + "/other");
        dialog.Next();
        EXPECT_EQ(dialog.Page(), setup::kRemovalCheck) << "still held";
    }
    // With the lock gone the check passes and, outside test mode, the removal runs and goes
    // straight to Finish, deleting other but keeping shared.txt, with selfDeletion left false.
    dialog.Next();
    EXPECT_EQ(dialog.Page(), setup::kRemovalFinish);
    EXPECT_FALSE(std::filesystem::exists(f.install + "/other"));
    EXPECT_TRUE(std::filesystem::exists(f.install + "/shared.txt"));
    EXPECT_EQ(dialog.FinishText(), "タイトルが削除されました。\n1. Second Title");
    EXPECT_FALSE(session.selfDeletion);
}

}  // namespace
