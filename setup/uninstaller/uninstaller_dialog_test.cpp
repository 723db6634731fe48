#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "platform/ui_services.h"
#include "setup/uninstaller/removal_fixture.h"
#include "setup/uninstaller/uninstaller_dialog.h"

namespace {

using setup::UnInstallerDialog;

constexpr const char* kTexts = "[[[Ready]]]\n%SELECT%\n[[[Check]]]\n<<<in use>>>\n%OCCUPIDE%\n";

// Holds a shared lock on a file, as the family's running programs do.
class HeldFile {
  public:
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
    EXPECT_EQ(dialog.Page(), setup::kRemovalReady);
    dialog.Back();
    EXPECT_EQ(dialog.Page(), setup::kRemovalWelcome);

    ui.QueueAnswer(platform::Answer::No);
    dialog.Cancel();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "アンインストールを中止しますか？");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Page(), setup::kRemovalWelcome);

    // Test mode: the removal runs on Progress, deletes nothing, and Next then shows Finish.
    dialog.Next();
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

TEST(UnInstallerWizard, ChosenTitlesPictureInUseCheckAndRemoval) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    TwoTitles f;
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
    EXPECT_TRUE(dialog.next->isEnabled());
    const QImage one = dialog.Picture();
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
    EXPECT_EQ(session.Chosen(), std::vector<std::size_t>{0});

    dialog.Next();
    EXPECT_EQ(dialog.Page(), setup::kRemovalReady);
    EXPECT_EQ(dialog.progressText->toPlainText().toStdString(), "1. Second Title");
    chmod((f.install + "/other").c_str(), 0444);  // read-only is not in use
    {
        HeldFile held(f.install + "/other");
        dialog.Next();
        EXPECT_EQ(dialog.Page(), setup::kRemovalCheck);
        EXPECT_EQ(dialog.progressText->toPlainText().toStdString(), f.install + "/other");
        dialog.Next();
        EXPECT_EQ(dialog.Page(), setup::kRemovalCheck) << "still held";
    }
    dialog.Next();
    EXPECT_EQ(dialog.Page(), setup::kRemovalFinish);
    EXPECT_FALSE(std::filesystem::exists(f.install + "/other"));
    EXPECT_TRUE(std::filesystem::exists(f.install + "/shared.txt"));
    EXPECT_EQ(dialog.FinishText(), "タイトルが削除されました。\n1. Second Title");
    EXPECT_FALSE(session.selfDeletion);
}

}  // namespace
