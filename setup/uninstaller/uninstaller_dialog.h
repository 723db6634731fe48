// The removal wizard: one window whose pages are groups of controls, with the page flow (Select skipped
// for a single title, the in-use check, the removal) driving a removal session.
#pragma once

#include <QDialog>
#include <QImage>
#include <string>

#include "setup/common/page_texts.h"
#include "setup/common/setup_script.h"
#include "setup/common/wizard_look.h"
#include "setup/uninstaller/removal_session.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace setup {

class ControlFpai;

enum RemovalPage {
    kRemovalWelcome = 0,
    kRemovalSelect = 1,
    kRemovalReady = 2,
    kRemovalCheck = 3,
    kRemovalProgress = 4,
    kRemovalFinish = 5,
};

// The size of the picture at the left.
constexpr int kRemovalPictureHeight = 314;

class UnInstallerDialog : public WizardWindow {
  public:
    // The session must have been started.
    explicit UnInstallerDialog(RemovalSession& session, QWidget* parent = nullptr);

    int Page() const { return page_; }
    // The heading drawn above the current page.
    const std::string& Heading() const { return heading_; }
    void Next();
    void Back();
    void Cancel() override;
    void SelectAll();
    void Finish();
    // The text Finish sends to the family's running programs.
    std::string FinishText() const;
    // The picture at the left on the current page.
    const QImage& Picture() const;

    QPushButton *back = nullptr, *next = nullptr, *cancel = nullptr, *finish = nullptr, *selectAll = nullptr;
    QTableWidget* titleList = nullptr;
    QLabel *welcomeText = nullptr, *selectText = nullptr, *seriesLabel = nullptr;
    QPlainTextEdit* progressText = nullptr;
    QProgressBar* progressBar = nullptr;
    ControlFpai* logo = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Build();
    void ShowPage(int page);
    bool InUseCheck();
    void SelectionChanged();
    void BuildComposite();
    std::string Expanded(bool heading) const;

    RemovalSession& session_;
    PageTexts texts_;
    RemovalFonts fonts_;
    int page_ = kRemovalWelcome;
    std::string heading_;
    std::string occupied_;
    QImage portalPicture_, composite_;
    QStackedWidget* groups_ = nullptr;
    QWidget *welcomeGroup_ = nullptr, *selectGroup_ = nullptr, *progressGroup_ = nullptr;
};

}  // namespace setup
