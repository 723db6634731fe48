// The setup wizard: one window whose pages are groups of controls, shown one group at a time, with the
// page flow (skipping rules, searches, the in-use check, the installation pass) driving a session.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>

#include "setup/common/page_texts.h"
#include "setup/common/wizard_look.h"
#include "setup/installer/installer_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace setup {
class ControlFpai;
}

namespace setup {

// Page indexes (3 is not used).
enum WizardPage {
    kPageWelcome = 0,
    kPageTitle = 1,
    kPageLicense = 2,
    kPageSelect = 4,
    kPageSearching = 5,
    kPageResult = 6,
    kPageDestination = 7,
    kPageReady = 8,
    kPageCheck = 9,
    kPageProgress = 10,
    kPageFinish = 11,
};

class InstallerDialog : public WizardWindow {
  public:
    // The session must have been started.
    explicit InstallerDialog(InstallerSession& session, QWidget* parent = nullptr);

    int Page() const { return page_; }
    // The heading drawn above the current page.
    const std::string& Heading() const { return heading_; }
    void Next();
    void Back();
    void Cancel() override;
    void Finish();
    // The text Finish sends to the family's running programs.
    std::string FinishText() const;

    // Opens a document or address (a licence address, the Finish page's document, ExeInstaller).
    std::function<void(const std::string&)> openDocument;

    QPushButton *back = nullptr, *next = nullptr, *cancel = nullptr, *agree = nullptr, *disagree = nullptr,
                *details = nullptr, *finish = nullptr, *browse = nullptr;
    QComboBox *hostCombo = nullptr, *menuCombo = nullptr, *desktopCombo = nullptr;
    QListWidget* hostList = nullptr;
    QLineEdit* folderEdit = nullptr;
    QCheckBox *desktopCheck = nullptr, *helpCheck = nullptr;
    QLabel *bodyText = nullptr, *hostText = nullptr, *destinationText = nullptr, *readyText = nullptr,
           *finishText = nullptr, *freeNow = nullptr, *freeAfter = nullptr;
    QPlainTextEdit *licenseText = nullptr, *progressText = nullptr;
    QProgressBar *searchBar = nullptr, *progressBar = nullptr;
    ControlFpai* logo = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Build();
    void ShowPage(int page);
    int Advance(int page, bool& skipCheck);
    bool InUseCheck();
    void ShowFreeSpace();
    std::string Expanded(const char* key) const;
    std::string PageKey(int page) const;
    void Browse();
    // Shows the licence document in the licence page's box, or the page's text again.
    void OpenLicence();
    QString Text(int id) const;

    InstallerSession& session_;
    PageTexts texts_;
    int page_ = kPageWelcome;
    std::string heading_;
    std::string occupied_;
    bool showingDocument_ = false;
    QImage portalPicture_, titlePicture_;
    QStackedWidget* groups_ = nullptr;
    QWidget *welcomeGroup_ = nullptr, *licenseGroup_ = nullptr, *hostGroup_ = nullptr,
            *destinationGroup_ = nullptr, *readyGroup_ = nullptr, *progressGroup_ = nullptr,
            *finishGroup_ = nullptr;
    QLabel *menuLabel_ = nullptr, *desktopLabel_ = nullptr, *hostLabel_ = nullptr;
};

}  // namespace setup
