/*
 * Runs the removal wizard over a RemovalSession. The constructor loads the language's page texts
 * and fonts, builds one stacked group per kind of page, and points the session's view callbacks at
 * the progress widgets. Next and Back move page_ through RemovalPage, skipping Select when there
 * is at most one title, running the in-use check on Check and the removal on Progress. ShowPage
 * sets the buttons, body and heading for each page. The left picture is the portal's on Welcome
 * and Finish, and otherwise a grid of the chosen titles' pictures rebuilt on each selection
 * change.
 */
#include "setup/uninstaller/uninstaller_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "platform/paths.h"
#include "platform/ui_services.h"
#include "setup/common/control_fpai.h"
#include "setup/common/install_logs.h"
#include "setup/common/setup_picture.h"
#include "setup/common/uninstaller_pages.h"
#include "setup/common/window_finder.h"
#include "setup/common/wizard_look.h"

namespace setup {

namespace {

QSize PictureSize() {
    return QSize(kWizardPictureWidth, kRemovalPictureHeight);
}

}  // namespace

UnInstallerDialog::UnInstallerDialog(RemovalSession& session, QWidget* parent)
    : WizardWindow(parent), session_(session), texts_(UnInstallerPages()) {
    texts_.Load(session_.folders.RemovalTextFile(session_.language));
    fonts_.Read(session_.folders.RemovalTextFile(session_.language));
    Build();
    // Hooked after Build because the callbacks write to progressText and progressBar; pump,
    // whenever the session calls it, processes pending events so the window can repaint.
    session_.view.progressText = [this](const std::string& log) {
        progressText->setPlainText(Shown(log));
        progressText->moveCursor(QTextCursor::End);
    };
    session_.view.progressStarted = [this] { progressBar->setVisible(true); };
    session_.view.progressBar = [this](int percent) { progressBar->setValue(percent); };
    session_.view.pump = [] { QApplication::processEvents(); };

    // The caption string, the portal's name and, in test mode, the mark, e.g. "アンインストール - Shade
    // Test <<< TEST >>>" in the tests.
    std::string caption = session_.strings.String(kRemovalDlgCaption) + session_.portal.displayName;
    if (session_.folders.testMode) caption += kRemovalTestMark;
    setWindowTitle(Q(caption));
    const PortalProfile& portal = session_.portal;
    if (!portal.displayIcon.empty())
        setWindowIcon(QIcon(Q(platform::JoinPath(session_.installFolder, portal.displayIcon))));
    // A portal picture that cannot be read is a white one.
    if (!portal.displayImage.empty())
        portalPicture_ = LoadSetupPicture(session_.folders.module,
                                          platform::JoinPath(session_.installFolder, portal.displayImage));
    // Also reached when the portal names no image at all.
    if (portalPicture_.isNull()) {
        portalPicture_ = QImage(100, 100, QImage::Format_RGB32);
        portalPicture_.fill(Qt::white);
    }
    // Stretched to exactly the picture size; composite_ starts as a copy so Picture has an image
    // before any title is chosen.
    portalPicture_ = portalPicture_.scaled(PictureSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    composite_ = portalPicture_;
    // Kept on top until InUseCheck finds a file in use.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ShowPage(kRemovalWelcome);
}

void UnInstallerDialog::Build() {
    groups_ = SetUpWizardWindow(this, fonts_.normal);

    welcomeGroup_ = new QWidget;
    welcomeText = WizardTextBox(welcomeGroup_);
    (new QVBoxLayout(welcomeGroup_))->addWidget(welcomeText);

    selectGroup_ = new QWidget;
    auto* selectLayout = new QVBoxLayout(selectGroup_);
    selectText = WizardTextBox(selectGroup_);
    selectLayout->addWidget(selectText);
    seriesLabel =
        new QLabel(Q(session_.portal.windowName + session_.strings.String(kRemovalDlgSeries)), selectGroup_);
    selectLayout->addWidget(seriesLabel);
    // Row i stands for session_.titles[i]; SelectionChanged copies each row's selection into
    // session_.selected by that same index.
    titleList = new QTableWidget(int(session_.titles.size()), 1, selectGroup_);
    titleList->setHorizontalHeaderLabels({Q(session_.strings.String(kRemovalStrTitleColumn))});
    titleList->verticalHeader()->setVisible(false);
    titleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // MultiSelection makes each click toggle its own row without clearing the others.
    titleList->setSelectionMode(QAbstractItemView::MultiSelection);
    titleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    titleList->setShowGrid(true);
    for (std::size_t i = 0; i < session_.titles.size(); ++i)
        titleList->setItem(int(i), 0, new QTableWidgetItem(Q(session_.titles[i].shown)));
    selectLayout->addWidget(titleList, 1);
    auto* selectRow = new QHBoxLayout;
    selectRow->addStretch(1);
    selectAll = new QPushButton(Q(session_.strings.String(kRemovalDlgSelectAll)), selectGroup_);
    selectAll->setAutoDefault(false);
    selectRow->addWidget(selectAll);
    selectLayout->addLayout(selectRow);
    connect(titleList, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(selectAll, &QPushButton::clicked, this, [this] { SelectAll(); });

    progressGroup_ = WizardProgressGroup(progressText, progressBar);

    for (QWidget* group : {welcomeGroup_, selectGroup_, progressGroup_})
        groups_->addWidget(group);
    for (QWidget* box : {static_cast<QWidget*>(welcomeText), static_cast<QWidget*>(selectText),
                         static_cast<QWidget*>(progressText)})
        box->setFont(WizardFont(fonts_.normal));

    auto button = [this](int id, int x) {
        return WizardButton(this, Q(session_.strings.String(id)), x, 100);
    };
    // Finish shares Cancel's place, because ShowPage shows Finish only on the page where Cancel is
    // hidden.
    back = button(kRemovalDlgBack, kWizardWidth - 330);
    next = button(kRemovalDlgNext, kWizardWidth - 226);
    cancel = button(kRemovalDlgCancel, kWizardWidth - 114);
    finish = button(kRemovalDlgFinish, kWizardWidth - 114);
    connect(next, &QPushButton::clicked, this, [this] { Next(); });
    connect(back, &QPushButton::clicked, this, [this] { Back(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(finish, &QPushButton::clicked, this, [this] { Finish(); });
    logo = WizardLogo(this, session_.strings, kRemovalStrLogoAddress, 132, 133);
    FitWizardToCancel(this, cancel);
    // The column is as wide as the list less its scroll bar less a margin.
    titleList->setColumnWidth(0, groups_->width() - titleList->verticalScrollBar()->sizeHint().width() - 104);
}

std::string UnInstallerDialog::Expanded(bool heading) const {
    // Indexed by page_, so the keys must stay in RemovalPage order, 0 to 5.
    static const char* const kKeys[] = {"Welcome", "Select", "Ready", "Check", "Progress", "Finish"};
    const PageText* text = texts_.Find(kKeys[page_]);
    // A page with no section in the text file shows an empty heading and body.
    if (!text) return "";
    UnInstallerTextState t;
    t.titleCount = session_.titles.size();
    t.hostVersion = session_.registName;
    t.portal = session_.portal.displayName;
    t.window = session_.portal.windowName;
    t.select = session_.SelectList();
    t.location = session_.installFolder;
    // The files found in use by the last InUseCheck, for the Check page's text.
    t.occupied = occupied_;
    return ExpandUnInstallerText(heading ? text->heading : text->body, t);
}

void UnInstallerDialog::ShowPage(int page) {
    page_ = page;
    // Every page starts with all three buttons shown and enabled and Finish hidden; each case
    // below only takes away from that.
    for (QPushButton* b : {back, next, cancel}) {
        b->setVisible(true);
        b->setEnabled(true);
    }
    finish->setVisible(false);
    QWidget* focus = next;
    const QString body = Shown(Expanded(false));
    switch (page) {
        case kRemovalWelcome:
            groups_->setCurrentWidget(welcomeGroup_);
            welcomeText->setText(body);
            back->setEnabled(false);
            break;
        case kRemovalSelect:
            groups_->setCurrentWidget(selectGroup_);
            selectText->setText(body);
            // With a single title Next needs no choice; otherwise at least one row must be
            // selected.
            next->setEnabled(session_.titles.size() == 1 || !session_.Chosen().empty());
            focus = titleList;
            break;
        case kRemovalReady:
        case kRemovalCheck:
        case kRemovalProgress:
            groups_->setCurrentWidget(progressGroup_);
            progressBar->setVisible(false);
            // On Progress the box is left to the session's log, which the progressText callback
            // writes.
            if (page != kRemovalProgress) progressText->setPlainText(body);
            if (page == kRemovalProgress) {
                back->setEnabled(false);
                next->setEnabled(false);
                cancel->setEnabled(false);
            }
            break;
        default:
            groups_->setCurrentWidget(progressGroup_);
            progressBar->setVisible(false);
            progressText->setPlainText(body);
            back->setVisible(false);
            next->setVisible(false);
            cancel->setVisible(false);
            finish->setVisible(true);
            focus = finish;
            break;
    }
    // The heading is drawn by paintEvent, so update schedules a repaint.
    heading_ = Expanded(true);
    focus->setFocus();
    update();
}

void UnInstallerDialog::Next() {
    // On Check, Next re-runs the check; while a file is still in use, the page is shown again with
    // the new list.
    if (page_ == kRemovalCheck && !InUseCheck()) {
        ShowPage(kRemovalCheck);
        return;
    }
    if (page_ == kRemovalProgress) {  // test mode: the removal has run
        ShowPage(kRemovalFinish);
        return;
    }
    int page = page_;
    for (;;) {
        // With two titles, Welcome goes to Select, Select to Ready and Ready to Check. Reaching
        // Check runs the check at once and, if nothing is in use, the loop goes on to Progress in
        // the same call, so Check stays on screen only when files are in use.
        page = page == kRemovalWelcome && session_.titles.size() <= 1 ? kRemovalReady : page + 1;
        ShowPage(page);
        if (page != kRemovalCheck) break;
        if (!InUseCheck()) {
            ShowPage(kRemovalCheck);
            return;
        }
    }
    if (page_ != kRemovalProgress) return;
    // The removal runs on this thread; repaint draws the Progress page before it starts.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaint();
    session_.Remove();
    QApplication::restoreOverrideCursor();
    // In test mode the dialog stays on Progress so the log can be read, with Next enabled again to
    // go on to Finish.
    if (!session_.folders.testMode) {
        ShowPage(kRemovalFinish);
        return;
    }
    next->setEnabled(true);
    cancel->setEnabled(true);
    next->setFocus();
}

void UnInstallerDialog::Back() {
    // Mirrors Next: from Ready with at most one title it returns to Welcome, skipping Select. Back
    // is disabled on Welcome and Progress and hidden on Finish.
    const int page = page_ == kRemovalReady && session_.titles.size() <= 1 ? kRemovalWelcome : page_ - 1;
    ShowPage(page);
}

void UnInstallerDialog::Cancel() {
    // On Finish there is nothing left to stop, so the dialog ends as accepted without asking.
    if (page_ == kRemovalFinish) {
        done(QDialog::Accepted);
        return;
    }
    // Only a Yes answer ends the dialog; No leaves it on the same page.
    if (platform::Ui().ShowMessage(CancelQuestion(
            this, session_.strings.String(kRemovalStrCancelQuestion), session_.strings.String(kRemovalDlgYes),
            session_.strings.String(kRemovalDlgNo))) == platform::Answer::Yes)
        done(QDialog::Rejected);
}

void UnInstallerDialog::SelectAll() {
    titleList->selectAll();
    titleList->setFocus();
}

std::string UnInstallerDialog::FinishText() const {
    // With no selection list, as with a single title, the portal's name is filled in instead.
    const std::string list = session_.SelectList();
    return FillMarks(session_.strings.String(kRemovalStrRemoved),
                     {list.empty() ? session_.portal.displayName : list});
}

void UnInstallerDialog::Finish() {
    const std::string text = FinishText();
    NotifyFinished({session_.strings.String(kRemovalStrContentManager),
                    session_.strings.String(kRemovalStrFamilyProgram)},
                   text);
    done(QDialog::Accepted);
}

bool UnInstallerDialog::InUseCheck() {
    // The buttons are disabled while the check runs and enabled again afterwards, whatever it
    // finds.
    for (QPushButton* b : {back, next, cancel})
        b->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    occupied_ = session_.FileInUse();
    // When files are in use, the portal's window, found by name, is asked to close and the dialog
    // stops staying on top; show is needed because changing a window flag hides a visible Qt
    // widget.
    if (!occupied_.empty()) {
        WindowFinder finder;
        if (finder.FindNamedWindow(session_.portal.windowName))
            finder.NotifyWindow(kNotifyClose, session_.strings.String(kRemovalStrCloseNotice));
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
    }
    QApplication::restoreOverrideCursor();
    for (QPushButton* b : {back, next, cancel})
        b->setEnabled(true);
    return occupied_.empty();
}

void UnInstallerDialog::SelectionChanged() {
    for (std::size_t i = 0; i < session_.titles.size(); ++i)
        session_.selected[i] = titleList->item(int(i), 0)->isSelected();
    if (page_ == kRemovalSelect) next->setEnabled(!session_.Chosen().empty());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BuildComposite();
    QApplication::restoreOverrideCursor();
    update();
}

void UnInstallerDialog::BuildComposite() {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < session_.titles.size(); ++i)
        if (session_.selected[i]) chosen.push_back(i);
    // With nothing chosen, the left picture is the portal's.
    if (chosen.empty()) {
        composite_ = portalPicture_;
        return;
    }
    composite_ = QImage(portalPicture_.size(), QImage::Format_RGB32);
    composite_.fill(Qt::white);
    // The grid has n cells per side, enough for all chosen titles: 2 titles give n = 2 and 5 give
    // n = 3. Title k goes to column k % n and row k / n, so with 2 titles the second sits top
    // right and the bottom row stays white.
    const int n = std::max(1, int(std::ceil(std::sqrt(double(chosen.size())))));
    const int cellWidth = composite_.width() / n, cellHeight = composite_.height() / n;
    QPainter painter(&composite_);
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        const InstalledTitle& title = session_.titles[chosen[k]];
        QImage picture;
        // A title's image is loaded only when EntryStaysInside accepts its entry; a missing,
        // refused or unreadable image falls back to the portal picture.
        if (!title.image.empty() && EntryStaysInside(title.image))
            picture = LoadSetupPicture(session_.folders.module,
                                       platform::JoinPath(session_.installFolder, title.image));
        if (picture.isNull()) picture = portalPicture_;
        // Scaled into its cell keeping its proportions, centred.
        const QImage scaled =
            picture.scaled(cellWidth, cellHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const int x = int(k % std::size_t(n)) * cellWidth + (cellWidth - scaled.width()) / 2;
        const int y = int(k / std::size_t(n)) * cellHeight + (cellHeight - scaled.height()) / 2;
        painter.drawImage(QPoint(x, y), scaled);
    }
}

const QImage& UnInstallerDialog::Picture() const {
    return page_ == kRemovalWelcome || page_ == kRemovalFinish ? portalPicture_ : composite_;
}

void UnInstallerDialog::paintEvent(QPaintEvent*) {
    PaintWizardFrame(this, Picture(), fonts_.title, heading_);
}

}  // namespace setup
