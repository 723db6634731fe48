/*
 * Tests that drive the installer wizard through its pages with clicks, keys and direct Next and
 * Back calls, checking the page order, the skipping rules, the texts shown in each locale, the
 * cancel question, the finish text and the files the installation pass writes. PackageWizard sets
 * up a wizard over the packaged files, while the WizardFlow fixture writes small scripts through
 * InstallerFixture and builds a dialog over a started session. Each test installs a ScriptedUi
 * through ScopedUi before any question can come up; it records every box shown in `shown` and
 * answers from the answers queued beforehand. The last groups check the logo button's blending and
 * click handling, the window size it sets, and how setup pictures are read and painted.
 */
#include "setup/installer/installer_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "platform/qt_ui.h"
#include "platform/registry.h"
#include "platform/ui_services.h"
#include "setup/common/control_fpai.h"
#include "setup/common/setup_picture.h"
#include "setup/common/wizard_look.h"
#include "setup/installer/installer_fixture.h"
#include "setup/installer/wizard_driver.h"

namespace {

using setup::InstallState;

// The real installation pass runs when Next is clicked on Ready: outside test mode the wizard ends
// on Finish with the files already in the destination, and the progress log is printed if it does
// not get there.
TEST(InstallerWizard, InstallsThePackageThroughItsPages) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    PackageWizard w;
    setup::InstallerDialog& d = *w.dialog;
    d.show();
    EXPECT_EQ(d.Page(), setup::kPageWelcome);
    EXPECT_FALSE(d.back->isEnabled());
    QTest::mouseClick(d.next, Qt::LeftButton);
    EXPECT_EQ(d.Page(), setup::kPageTitle);
    QTest::mouseClick(d.next, Qt::LeftButton);
    ASSERT_EQ(d.Page(), setup::kPageLicense);
    // On the licence page the way forward is Agree: Next is hidden and the focus starts on
    // Disagree.
    EXPECT_FALSE(d.next->isVisibleTo(&d));
    EXPECT_EQ(d.focusWidget(), d.disagree);
    QTest::mouseClick(d.agree, Qt::LeftButton);
    ASSERT_EQ(d.Page(), setup::kPageSelect);
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.Page(), setup::kPageSelect) << "Enter does nothing";
    // A choice without searches goes past the search result page.
    QTest::mouseClick(d.next, Qt::LeftButton);
    ASSERT_EQ(d.Page(), setup::kPageDestination);
    // The default destination is built under the fixture's root folder.
    const std::string install = w.root.Path() + "/opt/Sheenova-Shader";
    EXPECT_EQ(d.folderEdit->text().toStdString(), install);
    // Back leads to the host choice only when there is one to make (GIMP joins where the bridge is built).
    EXPECT_EQ(d.back->isEnabled(), d.hostCombo->count() >= 2);
    QTest::mouseClick(d.next, Qt::LeftButton);
    ASSERT_EQ(d.Page(), setup::kPageReady);
    EXPECT_TRUE(d.desktopCheck->isVisibleTo(&d));
    QTest::mouseClick(d.next, Qt::LeftButton);
    ASSERT_EQ(d.Page(), setup::kPageFinish) << w.session.progressLog;
    EXPECT_TRUE(std::filesystem::exists(install + "/shaderhost"));
    EXPECT_TRUE(std::filesystem::exists(install + "/Shader.tl1"));
    // The finish text is a sentence, a line break, then the package's title.
    EXPECT_EQ(d.FinishText(), "新しいタイトルが追加されました。\n2.5D Shading / Sheenova-Shader");

    // Escape on the Finish page finishes: the help document opens and the wizard closes accepted.
    QTest::keyClick(&d, Qt::Key_Escape);
    // Escape on the Finish page asks no question, unlike Escape or Cancel on the other pages.
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(w.opened.back(), install + "/Shader.html");
}

// PackageWizard(true) is test mode, which also marks the caption (see the English test below).
TEST(InstallerWizard, CancelAsksInTheWizardsLanguageAndTestModeStopsOnProgress) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    PackageWizard w(true);
    setup::InstallerDialog& d = *w.dialog;
    d.show();
    // The queued No keeps the wizard open, so the same dialog can be walked on afterwards.
    ui.QueueAnswer(platform::Answer::No);
    QTest::mouseClick(d.cancel, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "インストールを中止しますか？");
    EXPECT_EQ(ui.shown[0].caption, d.windowTitle().toStdString()) << "the wizard's own caption";
    EXPECT_EQ(ui.shown[0].buttonTexts,
              (std::vector<std::pair<platform::Answer, std::string>>{{platform::Answer::Yes, "はい"},
                                                                     {platform::Answer::No, "いいえ"}}));
    EXPECT_TRUE(d.isVisible());
    // Six calls go Welcome, Title, License, Select, Destination, Ready, then Progress; calling
    // Next directly passes the licence page although its Next button is hidden.
    for (int i = 0; i < 6; ++i)
        d.Next();
    ASSERT_EQ(d.Page(), setup::kPageProgress);
    EXPECT_TRUE(d.next->isEnabled());
    // In test mode, reaching Progress has not created the destination and the package file is
    // still there; Next stays enabled and leads to Finish.
    EXPECT_FALSE(std::filesystem::exists(w.root.Path() + "/opt/Sheenova-Shader"));
    EXPECT_TRUE(std::filesystem::exists(w.package + "/Shader.tl1"));
    d.Next();
    EXPECT_EQ(d.Page(), setup::kPageFinish);
    EXPECT_FALSE(d.back->isVisibleTo(&d));
    EXPECT_TRUE(d.finish->isVisibleTo(&d));
}

// Every text the wizard shows on its current page: the caption, the heading and the visible controls'.
std::vector<QString> ShownTexts(setup::InstallerDialog& d) {
    // isVisibleTo(&d) judges visibility relative to the dialog, so controls in the stacked
    // widget's other pages are left out, and the dialog need not be on screen.
    std::vector<QString> texts = {d.windowTitle(), QString::fromStdString(d.Heading())};
    for (QLabel* label : d.findChildren<QLabel*>())
        if (label->isVisibleTo(&d)) texts.push_back(label->text());
    for (QAbstractButton* button : d.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&d)) texts.push_back(button->text());
    for (QComboBox* box : d.findChildren<QComboBox*>())
        if (box->isVisibleTo(&d))
            for (int i = 0; i < box->count(); ++i)
                texts.push_back(box->itemText(i));
    for (QPlainTextEdit* box : d.findChildren<QPlainTextEdit*>())
        if (box->isVisibleTo(&d)) texts.push_back(box->toPlainText());
    return texts;
}

// The visible buttons whose text does not fit inside them with a margin.
std::vector<std::string> ClippedButtons(setup::InstallerDialog& d) {
    // A button counts as cut when its text, measured without the '&' mnemonic marker, plus 12
    // pixels is wider than the button: 70 pixels of text in an 80-pixel button gives 82 > 80.
    std::vector<std::string> clipped;
    for (QPushButton* button : d.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&d)) continue;
        const QString text = QString(button->text()).remove('&');
        if (button->fontMetrics().horizontalAdvance(text) + 12 > button->width())
            clipped.push_back(text.toStdString());
    }
    return clipped;
}

bool HasJapanese(const QString& text) {
    // U+2E80 begins the CJK radicals block, so kana and kanji are caught; the check is per UTF-16
    // unit, and any unit at or above that value counts, surrogates included.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
}

TEST(InstallerWizard, AnEnglishLocaleShowsEveryPageInEnglishAndNoButtonIsCut) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    PackageWizard w(true, "en_GB.UTF-8");
    setup::InstallerDialog& d = *w.dialog;
    d.show();
    // Test mode appends "  <<< TEST >>>" to the caption.
    EXPECT_EQ(d.windowTitle().toStdString(), "Installation - 2.5D Shading / Sheenova-Shader  <<< TEST >>>");
    EXPECT_EQ(d.next->text().toStdString(), "&Next >");
    EXPECT_EQ(d.hostCombo->itemText(0).toStdString(), "shaderhost (stand-alone)");
    // Every page, the licence document too: English only, and no button cut.
    auto walk = [](setup::InstallerDialog& d, bool english) {
        int pages = 0;
        for (int step = 0; step < 12 && d.Page() != setup::kPageFinish; ++step, ++pages) {
            for (const QString& text : ShownTexts(d))
                EXPECT_FALSE(english && HasJapanese(text))
                    << "page " << d.Page() << ": " << text.toStdString();
            EXPECT_EQ(ClippedButtons(d), std::vector<std::string>{}) << "page " << d.Page();
            if (d.Page() == setup::kPageLicense) {
                d.details->click();
                EXPECT_EQ(ClippedButtons(d), std::vector<std::string>{}) << "the licence document";
                d.agree->click();
                continue;
            }
            d.Next();
        }
        for (const QString& text : ShownTexts(d))
            EXPECT_FALSE(english && HasJapanese(text)) << "Finish: " << text.toStdString();
        EXPECT_EQ(ClippedButtons(d), std::vector<std::string>{}) << "Finish";
        return pages;
    };
    // At least six pages are passed before Finish.
    EXPECT_GE(walk(d, true), 6);
    ASSERT_EQ(d.Page(), setup::kPageFinish) << w.session.progressLog;
    EXPECT_EQ(d.Heading(), "Installation complete");
    // The finish page's text includes an example command line in English.
    EXPECT_NE(d.finishText->text().toStdString().find(" apply input.png output.png"), std::string::npos);
    EXPECT_EQ(d.helpCheck->text().toStdString(), "Show the help page");
    EXPECT_EQ(d.FinishText(), "A new title has been added.\n2.5D Shading / Sheenova-Shader");
    PackageWizard japanese(true, "ja_JP.UTF-8");
    japanese.dialog->show();
    EXPECT_GE(walk(*japanese.dialog, false), 6);

    // The ScriptedUi is shared by all three wizards, so the single recorded question below also
    // shows that neither walk asked anything.
    PackageWizard again(false, "en_GB.UTF-8");
    ui.QueueAnswer(platform::Answer::No);
    again.dialog->Cancel();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Do you want to stop the installation?");
    EXPECT_EQ(ui.shown[0].buttonTexts, (std::vector<std::pair<platform::Answer, std::string>>{
                                           {platform::Answer::Yes, "&Yes"}, {platform::Answer::No, "&No"}}));
    // The box the question is shown in: those buttons, the wizard's caption, room for the text.
    const auto box = platform::MakeMessageBox(ui.shown[0], nullptr);
    EXPECT_EQ(box->button(QMessageBox::Yes)->text().toStdString(), "&Yes");
    EXPECT_EQ(box->button(QMessageBox::No)->text().toStdString(), "&No");
    EXPECT_EQ(box->windowTitle(), again.dialog->windowTitle());
    EXPECT_GE(box->sizeHint().width(), ui.shown[0].minimumWidth);
}

// Small scripts for the skipping rules.
class WizardFlow : public testing::Test {
  protected:
    // Writes the profiles and a script with the shared profile and folder sections in front of the
    // given text, starts the session, then builds the dialog; the session must be started before
    // the dialog is made. openDocument is set to do nothing so no document is opened. A second
    // call replaces the dialog with one over the new script.
    void Start(const std::string& script) {
        f.Profiles();
        f.Script("[Profile]\r\nPortal=Portal\r\nTitle=Title\r\n[Folder]\r\nMain=Shade\r\n" + script);
        f.StartSession();
        dialog = std::make_unique<setup::InstallerDialog>(f.session);
        dialog->openDocument = [](const std::string&) {};
    }
    // Records an installation in the registry's uninstall root and in the profiles, so the next
    // Start sees an existing installation.
    void Installed() {
        const std::string folder = f.root.Path() + "/installed";
        platform::MakeFolders(folder);
        platform::RegistryKey key;
        key.Create(platform::RegistryHive::LocalMachine, std::string(setup::kUninstallRoot) + "\\ShadeTest");
        key.WriteString("InstallLocation", folder);
        f.Profiles("1", "1", folder);
    }
    platform::ScriptedUi ui;
    platform::ScopedUi scoped{&ui};
    InstallerFixture f;
    std::unique_ptr<setup::InstallerDialog> dialog;
};

// With Title, License and Select hidden, Next from Welcome reaches Destination and Back returns
// straight to Welcome. After Installed(), Destination is skipped as well, the session's state is
// Newest and the desktop check is hidden on Ready.
TEST_F(WizardFlow, HiddenPagesAreSkippedBothWays) {
    const std::string hidden = "[Title]\r\nHide=1\r\n[License]\r\nHide=1\r\n[Select]\r\nHide=1\r\n";
    Start(hidden);
    dialog->Next();
    EXPECT_EQ(dialog->Page(), setup::kPageDestination);
    dialog->Back();
    EXPECT_EQ(dialog->Page(), setup::kPageWelcome);

    Installed();
    Start(hidden);
    dialog->Next();
    EXPECT_EQ(dialog->Page(), setup::kPageReady) << "an existing installation";
    EXPECT_EQ(f.session.state, InstallState::Newest);
    EXPECT_FALSE(dialog->desktopCheck->isVisibleTo(dialog.get()));
}

// Item1 has search level 0, so with an installation present Next from Select goes straight to
// Ready, and Back from Ready returns to Select.
TEST_F(WizardFlow, ChoiceWithoutSearchLevelJumpsToReadyAndBackGoesToSelect) {
    Installed();
    Start(
        "[Title]\r\nHide=1\r\n[License]\r\nHide=1\r\n[Select]\r\nNumberOfItem=2\r\nItem1=Here\r\n"
        "SearchFileLevel1=0\r\nSearchFileName1=x\r\nItem2=Other\r\n"
        "[Finish]\r\nDoc=help.html\r\n");
    dialog->Next();
    ASSERT_EQ(dialog->Page(), setup::kPageSelect);
    dialog->Next();
    EXPECT_EQ(dialog->Page(), setup::kPageReady);
    EXPECT_FALSE(dialog->helpCheck->isChecked());
    dialog->Back();
    EXPECT_EQ(dialog->Page(), setup::kPageSelect);
}

// Two registry keys give two hosts to list on the result page. Row 1 yields the paint1 folder, so
// the host read from key 2 is listed first, and the destination is the host's path with the
// script's Main folder appended. Back from Destination goes to Select, not to the result page.
TEST_F(WizardFlow, SearchShowsTheHostsFound) {
    Start(
        "[Title]\r\nHide=1\r\n[License]\r\nHide=1\r\n[Select]\r\nNumberOfItem=2\r\nItem1=Paint\r\n"
        "SearchMulti1=1\r\nSearchPlugin1=Paint\\%1>2>1%\\Path\r\nItem2=Other\r\n");
    for (int v : {1, 2}) {
        platform::RegistryKey key;
        key.Create(platform::RegistryHive::LocalMachine, "SOFTWARE\\Paint\\" + std::to_string(v));
        key.WriteString("Path", f.root.Path() + "/paint" + std::to_string(v));
    }
    dialog->Next();
    dialog->Next();
    ASSERT_EQ(dialog->Page(), setup::kPageResult);
    EXPECT_TRUE(dialog->back->isEnabled());
    EXPECT_TRUE(dialog->hostList->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->hostList->count(), 2);
    dialog->hostList->setCurrentRow(1);
    dialog->Next();
    ASSERT_EQ(dialog->Page(), setup::kPageDestination);
    EXPECT_EQ(dialog->folderEdit->text().toStdString(), f.root.Path() + "/paint1/Shade");
    dialog->Back();
    EXPECT_EQ(dialog->Page(), setup::kPageSelect);
}

// Escape answered Yes closes the wizard with Rejected.
TEST_F(WizardFlow, ACancelledWizardEndsRejected) {
    Start("");
    ui.QueueAnswer(platform::Answer::Yes);
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected) << "the program exits with 1 for it";
}

// The dialog is built again after the files are written, so this one sees them. The details button
// swaps the box between the page's text and the read-only document, and its label switches between
// "Back to summary" and "Show details".
TEST_F(WizardFlow, TheLicenceDocumentShowsReadOnlyInThePageAndTheButtonLeadsBack) {
    Start("[License]\r\nDoc=licence.txt,7\r\n");
    InstallerFixture::Put(f.Source("licence.txt"), "Terms\nof use\n");
    InstallerFixture::Put(f.Source("Installer.txt"), "[[[License]]]\n<<<Terms>>>\nRead them.\n");
    dialog = std::make_unique<setup::InstallerDialog>(f.session);
    std::vector<std::string> opened;
    dialog->openDocument = [&](const std::string& what) { opened.push_back(what); };
    dialog->Next();
    dialog->Next();
    ASSERT_EQ(dialog->Page(), setup::kPageLicense);
    EXPECT_EQ(dialog->licenseText->toPlainText().toStdString(), "Read them.");
    dialog->details->click();
    EXPECT_EQ(dialog->licenseText->toPlainText().toStdString(), "Terms\nof use\n");
    EXPECT_TRUE(dialog->licenseText->isReadOnly());
    EXPECT_EQ(dialog->details->text().toStdString(), "概要に戻る");
    dialog->details->click();
    EXPECT_EQ(dialog->licenseText->toPlainText().toStdString(), "Read them.");
    EXPECT_EQ(dialog->details->text().toStdString(), "詳細を表示");
    EXPECT_TRUE(opened.empty()) << "no other program is asked";

    // A document that cannot be read says so in the box; an address is the browser's.
    std::filesystem::remove(f.Source("licence.txt"));
    // An unreadable file shows its path and "cannot be read" in the box instead of the terms.
    dialog->details->click();
    EXPECT_EQ(dialog->licenseText->toPlainText().toStdString(),
              f.Source("licence.txt") + " を読み込めません。");
    // An address goes to openDocument; Back then Next shows the page again so the changed script
    // is used.
    f.session.script.licenseDoc = "http://example.org/terms";
    dialog->Back();
    dialog->Next();
    dialog->details->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/terms"}));
}

// With the title "shade test" the second line is the title and its trailing space only; with
// "Other" both names appear, and the Update state switches to the "title has been updated"
// sentence.
TEST_F(WizardFlow, FinishTextWithEqualNamesKeepsThePartBeforeTheSlash) {
    Start("");
    f.session.title.title = "shade test";
    EXPECT_EQ(dialog->FinishText(), "新しいタイトルが追加されました。\nshade test ");
    f.session.state = InstallState::Update;
    f.session.title.title = "Other";
    EXPECT_EQ(dialog->FinishText(), "タイトルがアップデートされました。\nOther / Shade Test");
}

}  // namespace

namespace {

TEST(LogoButton, BlendsItsBitmapOverTheBackgroundAndOpensItsAddress) {
    QWidget owner;
    owner.resize(200, 80);
    auto* logo = new setup::ControlFpai(&owner);
    logo->setGeometry(10, 20, 6, 3);
    const setup::StringTable strings({{1000, "https://sheenova.example/"}, {1001, ""}});
    std::vector<std::string> opened;
    logo->open = [&](const std::string& address) { opened.push_back(address); };
    logo->Setup(1000, strings);
    EXPECT_TRUE(logo->isEnabled());
    // A 2×1 bitmap, opaque red beside fully transparent, over a background picture repeated every 4×2.
    QImage bitmap(2, 1, QImage::Format_ARGB32);
    bitmap.setPixel(0, 0, qRgba(255, 0, 0, 255));
    bitmap.setPixel(1, 0, qRgba(0, 0, 255, 0));
    QImage background(4, 2, QImage::Format_RGB32);
    background.fill(qRgb(255, 255, 255));
    background.setPixel(2, 0, qRgb(10, 20, 30));  // lies under the button's (0, 0): (10 % 4, 20 % 2)
    // The normal picture uses the 128 opacity, so the red pixel is blended with the white below;
    // the hover picture shows it unblended.
    logo->SetLook(bitmap, bitmap, &background, Qt::black, 128);
    const QImage& normal = logo->NormalPicture();
    EXPECT_EQ(normal.pixel(0, 0), qRgb(10, 20, 30));
    // The bitmap is centred at (2, 1): white + (o + 1)(c − white)/256, o = 255 × 128 / 256 = 127.
    EXPECT_EQ(normal.pixel(2, 1), qRgb(255, 128, 128));
    EXPECT_EQ(normal.pixel(3, 1), qRgb(255, 255, 255)) << "alpha 0 keeps the background";
    EXPECT_EQ(logo->HoverPicture().pixel(2, 1), qRgb(255, 0, 0)) << "hover at full opacity";

    owner.show();
    QTest::mouseClick(logo, Qt::LeftButton);
    // A click opens the address once; after Setup with the empty entry the button is disabled and
    // a further click adds nothing.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://sheenova.example/"}));
    logo->Setup(1001, strings);
    EXPECT_FALSE(logo->isEnabled()) << "an empty entry disables the button";
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u);
}

TEST(LogoButton, TheWizardWindowEndsFourteenPixelsBeyondCancel) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    PackageWizard w;
    setup::InstallerDialog& d = *w.dialog;
    // QRect::right() is the last pixel column, so +1 gives the button's outer edge: a cancel
    // button at x 400 and 80 wide has right() 479, so the window width is 494.
    EXPECT_EQ(d.width(), d.cancel->geometry().right() + 1 + 14);
    EXPECT_EQ(d.height(), d.cancel->geometry().bottom() + 1 + 14);
    EXPECT_FALSE(d.logo->isEnabled()) << "the package names no address";
    EXPECT_FALSE(d.logo->NormalPicture().isNull());
}

}  // namespace

namespace {

TEST(SetupPicture, ReadsThroughTheImageLibraryBesideTheProgramAndAMissingFileStaysWhite) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(&ui);
    const std::string package = SHEENOVA_BIN_DIR "/../package";
    // Missing or empty paths give a null image without showing any box.
    const QImage logo = setup::LoadSetupPicture(package, package + "/Logo.png");
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QImage(QString::fromStdString(package + "/Logo.png")).size());
    EXPECT_TRUE(setup::LoadSetupPicture(package, package + "/NoSuchPicture.png").isNull());
    EXPECT_TRUE(setup::LoadSetupPicture(package, "").isNull());
    EXPECT_TRUE(ui.shown.empty()) << "a missing picture is no error";

    // The wizard's picture column, painted with what was read: white all over when the file is missing.
    struct Frame : QWidget {
        QImage picture;
        void paintEvent(QPaintEvent*) override { setup::PaintWizardFrame(this, picture, {}, ""); }
    };
    auto whitePixels = [](const QImage& picture) {
        Frame frame;
        frame.picture = picture;
        frame.resize(setup::kWizardWidth, setup::kWizardHeight);
        const QImage shown = frame.grab().toImage();
        int white = 0;
        for (int y = 0; y < setup::kWizardHeight - 60; ++y)
            for (int x = 0; x < setup::kWizardPictureWidth; ++x)
                white += shown.pixel(x, y) == qRgb(255, 255, 255);
        return white;
    };
    const int column = setup::kWizardPictureWidth * (setup::kWizardHeight - 60);
    EXPECT_EQ(whitePixels(setup::LoadSetupPicture(package, package + "/NoSuchPicture.png")), column);
    EXPECT_LT(whitePixels(logo), column) << "the check sees a picture where there is one";
}

}  // namespace
