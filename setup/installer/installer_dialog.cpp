/*
 * Runs the installation wizard as one dialog: Build creates a stacked group of widgets for each
 * kind of page, and ShowPage chooses the group, the visible buttons, the font and the expanded
 * texts from the page number and the session's install state. Next and Back move through page
 * numbers, skipping pages the script hides, and Advance gives the forward step out of the welcome,
 * title and licence pages. The InstallerSession is shared both ways: the dialog reads and writes
 * its fields, and the constructor gives it view callbacks so it can update the folder, progress
 * and search widgets while it works. Build must run before those callbacks are set, because they
 * use the widgets it creates, and the texts must be loaded before the first ShowPage expands them.
 */
#include "setup/installer/installer_dialog.h"

#include <strings.h>
#include <sys/statvfs.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "platform/ui_services.h"
#include "setup/common/control_fpai.h"
#include "setup/common/format_thousands.h"
#include "setup/common/installer_pages.h"
#include "setup/common/setup_picture.h"
#include "setup/common/window_finder.h"
#include "setup/common/wizard_look.h"

namespace setup {

namespace {

// A licence document longer than this is shown cut.
constexpr qint64 kMaxDocument = 1 << 20;

// The pages with the default headings of the texts in use.
std::vector<PageText> Pages(const StringTable& strings) {
    // Starts from the fixed page list. A page whose key HeadingId maps to a non-zero id gets its
    // heading from the string table; a key that maps to 0 keeps the heading it already has.
    std::vector<PageText> pages = InstallerPages();
    for (PageText& page : pages)
        if (const int id = HeadingId(page.key); id != 0) page.heading = strings.String(id);
    return pages;
}

// Finds the nearest folder that statvfs accepts, so free space can be shown for an install folder
// that does not exist yet. Each failed try cuts the path back with platform::FolderPart; if the
// path runs out, "/" is used.
std::string ExistingFolder(std::string path) {
    struct statvfs st;
    while (!path.empty() && statvfs(path.c_str(), &st) != 0)
        path = std::string(platform::FolderPart(path));
    return path.empty() ? "/" : path;
}

}  // namespace

// openDocument treats text that starts with "http:" as an address and anything else as a local
// file path. The texts file is loaded before ShowPage, and Build runs before the session callbacks
// below, which use its widgets.
InstallerDialog::InstallerDialog(InstallerSession& session, QWidget* parent)
    : WizardWindow(parent), session_(session), texts_(Pages(session.strings)) {
    openDocument = [](const std::string& what) {
        const QString text = Q(what);
        QDesktopServices::openUrl(text.startsWith("http:") ? QUrl(text) : QUrl::fromLocalFile(text));
    };
    texts_.Load(session_.folders.SetupTextFile(session_.language));
    Build();
    session_.view.installFolderShown = [this](const std::string& folder) {
        // The cursor goes to the end so the tail of a long path shows in the narrow read-only box.
        folderEdit->setText(Q(folder));
        folderEdit->setCursorPosition(int(folderEdit->text().size()));
    };
    session_.view.progressText = [this](const std::string& log) {
        // The whole progress log is replaced each time and scrolled to its end.
        progressText->setPlainText(Shown(log));
        progressText->moveCursor(QTextCursor::End);
    };
    session_.view.progressBar = [this](int percent) { progressBar->setValue(percent); };
    session_.view.searchText = [this](const std::string& text) {
        // Search messages are appended to the text already on the page, not replacing it.
        hostText->setText(hostText->text() + Shown(text));
    };
    session_.view.searchStarted = [this] { ShowPage(kPageSearching); };
    // The search length is not known, so the bar just cycles: for example 98, 99, 0, 1.
    session_.view.searchTick = [this] { searchBar->setValue((searchBar->value() + 1) % 100); };
    // Lets Qt handle pending events while the session does long work, so the window can still
    // repaint.
    session_.view.pump = [] { QApplication::processEvents(); };
    folderEdit->setText(Q(session_.installFolder));

    setWindowTitle(Q(SetupCaption(session_.script, session_.title.title, session_.portal.displayName,
                                  session_.folders.testMode, session_.strings.String(kStrInstall))));
    // The icon path is built relative to the source folder, but it is only used when the portal
    // names an icon.
    const std::string icon = platform::JoinPath(session_.folders.source, session_.portal.displayIcon);
    if (!session_.portal.displayIcon.empty()) setWindowIcon(QIcon(Q(icon)));
    // The portal picture is painted on the welcome and finish pages and the title picture on all
    // others (see paintEvent).
    if (!session_.portal.displayImage.empty())
        portalPicture_ =
            LoadSetupPicture(session_.folders.module,
                             platform::JoinPath(session_.folders.source, session_.portal.displayImage));
    if (!session_.title.displayImage.empty())
        titlePicture_ =
            LoadSetupPicture(session_.folders.module,
                             platform::JoinPath(session_.folders.source, session_.title.displayImage));
    // The dialog stays on top until InUseCheck turns this off.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ShowPage(kPageWelcome);
}

QString InstallerDialog::Text(int id) const {
    // Looks up a string-table text by id as a QString, for labels and buttons.
    return Q(session_.strings.String(id));
}

// Some page kinds share one group: welcome and title, the select, searching and result pages, and
// check and progress. ShowPage tells them apart by which child widgets it makes visible.
void InstallerDialog::Build() {
    const SetupScript& script = session_.script;
    groups_ = SetUpWizardWindow(this, script.normalFont);

    welcomeGroup_ = new QWidget;
    bodyText = WizardTextBox(welcomeGroup_);
    (new QVBoxLayout(welcomeGroup_))->addWidget(bodyText);

    licenseGroup_ = new QWidget;
    licenseText = new QPlainTextEdit(licenseGroup_);
    licenseText->setReadOnly(true);
    licenseText->setFont(WizardFont(script.BodyFont(script.licenseFont)));
    (new QVBoxLayout(licenseGroup_))->addWidget(licenseText);

    hostGroup_ = new QWidget;
    auto* hostLayout = new QVBoxLayout(hostGroup_);
    hostText = WizardTextBox(hostGroup_);
    hostLayout->addWidget(hostText, 1);
    hostList = new QListWidget(hostGroup_);
    hostLayout->addWidget(hostList);
    searchBar = new QProgressBar(hostGroup_);
    searchBar->setRange(0, 100);
    searchBar->setTextVisible(false);
    hostLayout->addWidget(searchBar);
    auto* hostRow = new QHBoxLayout;
    hostLabel_ = new QLabel(Text(kDlgHostLabel), hostGroup_);
    hostCombo = new QComboBox(hostGroup_);
    // Each item keeps its index as data. Next and PageKey read it back with currentData and add 1
    // to get the item number for SelectChoice::Read.
    for (std::size_t i = 0; i < script.selectItems.size(); ++i)
        hostCombo->addItem(Q(script.selectItems[i]), int(i));
    hostRow->addWidget(hostLabel_);
    hostRow->addWidget(hostCombo, 1);
    hostLayout->addLayout(hostRow);
    // Choosing a host in the result list is passed straight to the session.
    connect(hostList, &QListWidget::currentRowChanged, this, [this](int row) { session_.SelectHost(row); });

    destinationGroup_ = new QWidget;
    auto* destLayout = new QVBoxLayout(destinationGroup_);
    destinationText = WizardTextBox(destinationGroup_);
    destLayout->addWidget(destinationText, 1);
    destLayout->addWidget(new QLabel(Text(kDlgFolderLabel), destinationGroup_));
    auto* folderRow = new QHBoxLayout;
    folderEdit = new QLineEdit(destinationGroup_);
    // The folder box is read-only. The folder changes through Browse and the session, and the
    // session's installFolderShown callback writes it here.
    folderEdit->setReadOnly(true);
    browse = new QPushButton(Text(kDlgBrowse), destinationGroup_);
    browse->setAutoDefault(false);
    folderRow->addWidget(folderEdit, 1);
    folderRow->addWidget(browse);
    destLayout->addLayout(folderRow);
    auto* spaceRow = new QHBoxLayout;
    freeNow = new QLabel(destinationGroup_);
    freeAfter = new QLabel(destinationGroup_);
    spaceRow->addWidget(new QLabel(Text(kDlgFreeNow), destinationGroup_));
    spaceRow->addWidget(freeNow, 1);
    destLayout->addLayout(spaceRow);
    auto* afterRow = new QHBoxLayout;
    afterRow->addWidget(new QLabel(Text(kDlgFreeAfter), destinationGroup_));
    afterRow->addWidget(freeAfter, 1);
    destLayout->addLayout(afterRow);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });

    readyGroup_ = new QWidget;
    auto* readyLayout = new QVBoxLayout(readyGroup_);
    readyText = WizardTextBox(readyGroup_);
    readyLayout->addWidget(readyText, 1);
    auto* menuRow = new QHBoxLayout;
    menuLabel_ = new QLabel(Text(kDlgMenuLabel), readyGroup_);
    menuCombo = new QComboBox(readyGroup_);
    // The four menu choices use consecutive string ids starting at kDlgMenuChoice. A stored choice
    // outside 0..3, for example 5, falls back to index 0.
    for (int choice = 0; choice < 4; ++choice)
        menuCombo->addItem(Text(kDlgMenuChoice + choice));
    menuCombo->setCurrentIndex(session_.menuChoice >= 0 && session_.menuChoice < 4 ? session_.menuChoice : 0);
    menuRow->addWidget(menuLabel_);
    menuRow->addWidget(menuCombo, 1);
    readyLayout->addLayout(menuRow);
    auto* desktopRow = new QHBoxLayout;
    desktopLabel_ = new QLabel(Text(kDlgDesktopLabel), readyGroup_);
    desktopCombo = new QComboBox(readyGroup_);
    // The same applies with three desktop choices: a stored value outside 0..2 selects 0.
    for (int choice = 0; choice < 3; ++choice)
        desktopCombo->addItem(Text(kDlgDesktopChoice + choice));
    desktopCombo->setCurrentIndex(
        session_.desktopChoice >= 0 && session_.desktopChoice < 3 ? session_.desktopChoice : 0);
    desktopRow->addWidget(desktopLabel_);
    desktopRow->addWidget(desktopCombo, 1);
    readyLayout->addLayout(desktopRow);
    desktopCheck = new QCheckBox(Text(kDlgDesktopCheck), readyGroup_);
    desktopCheck->setChecked(true);
    readyLayout->addWidget(desktopCheck);

    progressGroup_ = WizardProgressGroup(progressText, progressBar);

    finishGroup_ = new QWidget;
    auto* finishLayout = new QVBoxLayout(finishGroup_);
    finishText = WizardTextBox(finishGroup_);
    finishLayout->addWidget(finishText, 1);
    // The script's own wording overrides the default label. The box starts ticked when
    // finishItemHelp is non-zero and is shown only when there is a finish document to open.
    helpCheck = new QCheckBox(script.finishTextHelp.empty() ? Text(kDlgHelpCheck) : Q(script.finishTextHelp),
                              finishGroup_);
    helpCheck->setChecked(script.finishItemHelp != 0);
    helpCheck->setVisible(!script.finishDoc.empty());
    finishLayout->addWidget(helpCheck);

    for (QWidget* group : {welcomeGroup_, licenseGroup_, hostGroup_, destinationGroup_, readyGroup_,
                           progressGroup_, finishGroup_})
        groups_->addWidget(group);

    // Positions are offsets from the right edge. Agree sits where Next is, and Disagree and Finish
    // sit where Cancel is. This works because ShowPage shows only one button of each pair at a
    // time.
    auto button = [this](int id, int x, int width) { return WizardButton(this, Text(id), x, width); };
    back = button(kDlgBack, kWizardWidth - 330, 100);
    next = button(kDlgNext, kWizardWidth - 226, 100);
    cancel = button(kDlgCancel, kWizardWidth - 114, 100);
    details = button(kDlgDetails, kWizardPictureWidth + 16, 130);
    agree = button(kDlgAgree, kWizardWidth - 226, 100);
    disagree = button(kDlgDisagree, kWizardWidth - 114, 100);
    finish = button(kDlgFinish, kWizardWidth - 114, 100);
    // Agree advances like Next, and Disagree goes through the same confirmation as Cancel.
    connect(next, &QPushButton::clicked, this, [this] { Next(); });
    connect(agree, &QPushButton::clicked, this, [this] { Next(); });
    connect(back, &QPushButton::clicked, this, [this] { Back(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(disagree, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(finish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(details, &QPushButton::clicked, this, [this] { OpenLicence(); });
    logo = WizardLogo(this, session_.strings, kStrLogoAddress, 136, 137);
    FitWizardToCancel(this, cancel);
    // The tooltip follows the folder text, so the full path can be read even when the box cuts it.
    folderEdit->setToolTip(folderEdit->text());
    connect(folderEdit, &QLineEdit::textChanged, folderEdit, &QLineEdit::setToolTip);
}

// Maps a page number to its key in the page texts. Some keys depend on the install state. On the
// result page, HostFound with two or more hosts gives "SearchPL" and with one host gives
// "SearchOK". Other states read the chosen select item from the script: NotFound with an
// exeInstaller gives "SearchIN", and anything else gives "SearchNG".
std::string InstallerDialog::PageKey(int page) const {
    const InstallState s = session_.state;
    switch (page) {
        case kPageWelcome:
            return "Welcome";
        case kPageTitle:
            return "Title";
        case kPageLicense:
            return "License";
        case kPageSelect:
            return "Select";
        case kPageSearching:
            return "Searching";
        case kPageResult:
            if (s == InstallState::HostFound) return session_.hosts.size() >= 2 ? "SearchPL" : "SearchOK";
            {
                SelectChoice choice;
                choice.Read(session_.folders.ScriptFile(), hostCombo->currentData().toInt() + 1,
                            session_.language);
                return s == InstallState::NotFound && !choice.exeInstaller.empty() ? "SearchIN" : "SearchNG";
            }
        case kPageDestination: {
            const PageText* update = texts_.Find("Update");
            // "Update" is used only for an existing install and only when the texts file gives
            // that key a non-empty heading.
            return IsExisting(s) && update && !update->heading.empty() ? "Update" : "Destination";
        }
        case kPageReady:
            return s == InstallState::Newest ? "Newest" : "Ready";
        case kPageCheck:
            return "Check";
        case kPageProgress:
            return "Progress";
        default:
            // Any other number, including the finish page, gives "Finish".
            return "Finish";
    }
}

// Uses page_, not an argument, so callers must set page_ first. It returns "" when the texts have
// no entry for the key. Otherwise it fills an InstallerTextState from the session and lets
// ExpandInstallerText fill in the heading or the body.
std::string InstallerDialog::Expanded(const char* which) const {
    const PageText* text = texts_.Find(PageKey(page_));
    if (!text) return "";
    InstallerTextState t;
    t.installState = session_.state;
    // The shortcut list is read again from the script file on each call, so the count follows the
    // current variants and language.
    t.shortcutCount =
        ReadActionList(session_.folders.ScriptFile(), kShortcutList, session_.variants, session_.language)
            .size();
    t.hostChoice = session_.hostChoice;
    t.variants = session_.variants;
    // The host is set only when the session has a label; otherwise the struct keeps its default.
    if (!session_.hostLabel.empty()) t.host = session_.hostLabel;
    t.hostVersion = session_.hostVersion;
    t.portal = session_.displayName;
    t.orgPortal = session_.portal.displayName;
    t.title = session_.title.title;
    t.destination = session_.installFolder;
    t.pathHost = session_.pathHost;
    t.portalOldVer = session_.oldPortalVersion;
    t.portalNewVer = session_.newPortalVersion;
    t.titleOldVer = session_.oldTitleVersion;
    t.titleNewVer = session_.newTitleVersion;
    t.start = session_.start;
    t.desktop = session_.desktop;
    t.portalMenu = session_.portal.menu;
    t.titleMenu = session_.title.menu;
    // occupied_ is filled by InUseCheck, so the check page text can name the files in use.
    t.occupied = occupied_;
    t.command = session_.command;
    t.installWord = session_.strings.String(kStrInstall);
    t.updateWord = session_.strings.String(kStrUpdate);
    return ExpandInstallerText(std::string(which) == "heading" ? text->heading : text->body, t);
}

void InstallerDialog::ShowPage(int page) {
    page_ = page;
    const SetupScript& script = session_.script;
    const bool existing = IsExisting(session_.state);
    const bool single = script.selectItems.size() <= 1;
    // Every button is first hidden and enabled, so nothing carries over from the last page. Back,
    // Next and Cancel are then shown, and each case below adjusts this.
    for (QPushButton* b : {back, next, cancel, agree, disagree, details, finish}) {
        b->setVisible(false);
        b->setEnabled(true);
    }
    back->setVisible(true);
    next->setVisible(true);
    cancel->setVisible(true);
    const std::string body = Expanded("body");
    QWidget* focus = next;
    int fontKey = 0;
    switch (page) {
        case kPageWelcome:
        case kPageTitle:
            groups_->setCurrentWidget(welcomeGroup_);
            bodyText->setText(Shown(body));
            // Back is disabled on the welcome page only. The title page shares this group but can
            // go back.
            back->setEnabled(page != kPageWelcome);
            fontKey = script.welcomeFont;
            break;
        case kPageLicense:
            groups_->setCurrentWidget(licenseGroup_);
            licenseText->setPlainText(Shown(body));
            // The licence page always opens on its own text, not on the document, with the details
            // button label reset to match.
            showingDocument_ = false;
            licenseText->setFont(WizardFont(script.BodyFont(script.licenseFont)));
            details->setText(Text(kDlgDetails));
            back->setVisible(false);
            next->setVisible(false);
            cancel->setVisible(false);
            agree->setVisible(true);
            disagree->setVisible(true);
            details->setVisible(!script.licenseDoc.empty());
            focus = disagree;
            fontKey = script.licenseFont;
            break;
        case kPageSelect:
        case kPageSearching:
        case kPageResult:
            groups_->setCurrentWidget(hostGroup_);
            hostText->setText(Shown(body));
            hostLabel_->setVisible(page == kPageSelect);
            hostCombo->setVisible(page == kPageSelect);
            searchBar->setVisible(page == kPageSearching);
            // The host list appears only on the result page with two or more hosts. It is rebuilt
            // from hostNames each time, and its first row is selected.
            hostList->setVisible(page == kPageResult && session_.hosts.size() >= 2);
            if (page == kPageResult && session_.hosts.size() >= 2) {
                hostList->clear();
                for (const std::string& name : session_.hostNames)
                    hostList->addItem(Q(name));
                hostList->setCurrentRow(0);
            }
            if (page == kPageSelect) back->setEnabled(false);
            // While searching, all three buttons are disabled. The session drives searchBar
            // through searchTick, and focus moves off the disabled Next.
            if (page == kPageSearching) {
                back->setEnabled(false);
                next->setEnabled(false);
                cancel->setEnabled(false);
                focus = searchBar;
            }
            // Back from a result goes to the select page, so it is allowed only when the script
            // offers more than one select item.
            if (page == kPageResult) back->setEnabled(!single);
            fontKey = script.selectFont;
            break;
        case kPageDestination:
            groups_->setCurrentWidget(destinationGroup_);
            // CheckExisting can change the state, so the body is expanded again here rather than
            // using the text expanded before the switch.
            session_.CheckExisting();
            destinationText->setText(Shown(Expanded("body")));
            back->setEnabled(!single);
            // An existing install keeps its folder, so browsing is turned off.
            browse->setEnabled(!IsExisting(session_.state));
            ShowFreeSpace();
            fontKey = script.destinationFont;
            break;
        case kPageReady: {
            groups_->setCurrentWidget(readyGroup_);
            readyText->setText(Shown(body));
            // Shortcut choices are hidden when the script sets readyHideItem to 1, when there are
            // no shortcut actions, or for an existing install. Otherwise readyModeItem 1 shows the
            // two combos, and any other value shows the single desktop check box.
            const bool hidden = script.readyHideItem == 1 ||
                                ReadActionList(session_.folders.ScriptFile(), kShortcutList,
                                               session_.variants, session_.language)
                                    .empty() ||
                                existing;
            const bool lists = !hidden && script.readyModeItem == 1;
            for (QWidget* w : {static_cast<QWidget*>(menuLabel_), static_cast<QWidget*>(menuCombo),
                               static_cast<QWidget*>(desktopLabel_), static_cast<QWidget*>(desktopCombo)})
                w->setVisible(lists);
            desktopCheck->setVisible(!hidden && script.readyModeItem != 1);
            fontKey = script.readyFont;
            break;
        }
        case kPageCheck:
        case kPageProgress:
            groups_->setCurrentWidget(progressGroup_);
            // On the check page the box shows the page text. On the progress page the bar shows,
            // and all buttons stay disabled while Next runs Install after this call.
            progressBar->setVisible(page == kPageProgress);
            if (page == kPageCheck) progressText->setPlainText(Shown(body));
            if (page == kPageProgress) {
                back->setEnabled(false);
                next->setEnabled(false);
                cancel->setEnabled(false);
            }
            break;
        default:
            groups_->setCurrentWidget(finishGroup_);
            finishText->setText(Shown(body));
            back->setVisible(false);
            next->setVisible(false);
            cancel->setVisible(false);
            finish->setVisible(true);
            focus = finish;
            fontKey = script.finishFont;
            break;
    }
    // The check and progress pages leave fontKey at 0.
    groups_->currentWidget()->setFont(WizardFont(script.BodyFont(fontKey)));
    // The heading is kept for paintEvent, and update() schedules the repaint that draws it.
    heading_ = Expanded("heading");
    focus->setFocus();
    update();
}

void InstallerDialog::ShowFreeSpace() {
    struct statvfs st;
    const std::string folder = ExistingFolder(session_.installFolder);
    double free = 0;
    // Free bytes are blocks available times fragment size. If statvfs fails, free stays 0.
    if (statvfs(folder.c_str(), &st) == 0) free = double(st.f_bavail) * double(st.f_frsize);
    const FormatThousands format;
    const std::string unit = " " + session_.strings.String(kStrKiloBytes);
    freeNow->setText(Q(format.Format(free / 1000) + unit));
    // Values are shown in thousands of bytes. For example, 2,500,000 bytes free and 500,000 needed
    // give 2500 now and 2000 after. The after value goes below zero when more is needed than is
    // free.
    freeAfter->setText(Q(format.Format((free - double(session_.SpaceNeeded())) / 1000) + unit));
}

// Gives the next page after the welcome, title or licence page, skipping those the script hides.
// For example, titleHide 1 and licenseHide 0 go from welcome to licence. Every other page simply
// steps to page + 1.
int InstallerDialog::Advance(int page, bool& skipCheck) {
    const SetupScript& script = session_.script;
    skipCheck = false;
    auto fromLicense = [&] {
        // When the select pages are hidden, this goes straight to the destination page and sets
        // skipCheck, so Next does not redirect that page again.
        if (script.selectHide == 0) return int(kPageSelect);
        if (session_.CheckExisting()) session_.helpTicked = false;
        skipCheck = true;
        return int(kPageDestination);
    };
    switch (page) {
        case kPageWelcome:
            if (script.titleHide == 0) return kPageTitle;
            if (script.licenseHide == 0) return kPageLicense;
            return fromLicense();
        case kPageTitle:
            if (script.licenseHide == 0) return kPageLicense;
            return fromLicense();
        case kPageLicense:
            return fromLicense();
        default:
            return page + 1;
    }
}

void InstallerDialog::Next() {
    // On the check page, Next is a retry: while files are still in use, the page is shown again
    // with the new list.
    if (page_ == kPageCheck && !InUseCheck()) {
        ShowPage(kPageCheck);
        return;
    }
    if (page_ == kPageResult && session_.state == InstallState::NotFound) {
        SelectChoice choice;
        choice.Read(session_.folders.ScriptFile(), hostCombo->currentData().toInt() + 1, session_.language);
        // The chosen item names another installer. It is opened, the wizard returns to the select
        // page, and the dialog is disabled for 5000 ms.
        if (!choice.exeInstaller.empty()) {
            openDocument(choice.exeInstaller);
            ShowPage(kPageSelect);
            setEnabled(false);
            QTimer::singleShot(5000, this, [this] { setEnabled(true); });
            return;
        }
    }
    int page = page_;
    // Steps forward until a page is settled. The redirects below run on each step, and only the
    // searching and check pages can make it go around again.
    for (;;) {
        bool skipCheck = false;
        page = Advance(page, skipCheck);
        const SetupScript& script = session_.script;
        if (!skipCheck) {
            // An existing install skips the destination page and goes to the ready page with the
            // help tick cleared. Select pages that the script hides lead to the destination page.
            if (page == kPageDestination && session_.CheckExisting() && IsExisting(session_.state)) {
                page = kPageReady;
                session_.helpTicked = false;
            } else if ((page == kPageSelect || page == kPageSearching || page == kPageResult) &&
                       script.selectHide != 0) {
                if (session_.CheckExisting()) session_.helpTicked = false;
                page = kPageDestination;
            }
        }
        // The destination page is also skipped when the script hides it. When it is shown,
        // ComputeTotals runs first so ShowFreeSpace has the needed space.
        if (page == kPageDestination && (script.destinationHide == 1 || IsExisting(session_.state))) {
            page = kPageReady;
        } else if (page == kPageSearching) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The search runs here, blocking, under a wait cursor. The continue then steps one
            // page on from the page set here: from kPageSearching to the page after it, or from
            // kPageResult to the page after that.
            const bool searched = session_.RunSelectChoice(hostCombo->currentData().toInt());
            QApplication::restoreOverrideCursor();
            page = searched ? kPageSearching : kPageResult;
            continue;
        } else if (page == kPageDestination) {
            session_.ComputeTotals();
        }
        ShowPage(page);
        // The check page is passed over when nothing is in use, and the loop continues to the next
        // page. When files are in use, the check page is shown again with their names.
        if (page != kPageCheck) break;
        if (!InUseCheck()) {
            ShowPage(kPageCheck);
            break;
        }
    }
    if (!session_.helpTicked) helpCheck->setChecked(false);
    // Only reaching the progress page starts the install. The user's choices are copied into the
    // session first.
    if (page_ != kPageProgress) return;
    session_.menuChoice = menuCombo->currentIndex();
    session_.desktopChoice = desktopCombo->currentIndex();
    session_.desktopTicked = desktopCheck->isChecked();
    session_.installFolder = folderEdit->text().toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Forces painting now, before the blocking install starts.
    repaint();
    session_.ComputeTotals();
    session_.Install();
    QApplication::restoreOverrideCursor();
    cancel->setEnabled(true);
    // Outside test mode the finish page follows only an error-free install; after errors the
    // dialog stays on the progress page with Cancel enabled. In test mode Next is re-enabled and
    // errorCount is set to 1.
    if (!session_.folders.testMode && session_.errorCount == 0) {
        ShowPage(kPageFinish);
    } else if (session_.folders.testMode) {
        next->setEnabled(true);
        next->setFocus();
        session_.errorCount = 1;
    }
}

// Steps one page back, then skips pages that cannot be returned to. Searching and result pages
// lead to the select page, hidden select pages lead to the licence page, a hidden licence page
// leads to the title page, and a hidden title page leads to the welcome page. For example, going
// back from the ready page when the destination is hidden can fall all the way to welcome.
void InstallerDialog::Back() {
    const SetupScript& script = session_.script;
    const int left = page_;
    int page = page_ - 1;
    if (left == kPageReady && (script.destinationHide == 1 || IsExisting(session_.state))) page = kPageSelect;
    if (page == kPageSearching || page == kPageResult) page = kPageSelect;
    if ((page == kPageSelect || page == kPageSearching || page == kPageResult) && script.selectHide != 0)
        page = kPageLicense;
    if (page == kPageLicense && script.licenseHide != 0) page = kPageTitle;
    if (page == kPageTitle && script.titleHide != 0) page = kPageWelcome;
    if (page == 3) page = kPageLicense;
    ShowPage(page);
}

bool InstallerDialog::InUseCheck() {
    // The list is kept in occupied_ for the check page text, and an empty list means the install
    // can go on.
    occupied_ = session_.FileInUse();
    if (occupied_.empty()) return true;
    WindowFinder finder;
    if (finder.FindNamedWindow(session_.portal.windowName))
        finder.NotifyWindow(kNotifyClose, session_.strings.String(kStrInUseNotice));
    // The stay-on-top flag is cleared so other windows can come above the dialog. show() is needed
    // because changing window flags hides the window.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    return false;
}

void InstallerDialog::Browse() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, Q(session_.strings.String(kStrBrowseTitle)), Q(session_.hostFolder));
    // An empty result means the folder dialog was cancelled, so nothing changes.
    if (chosen.isEmpty()) return;
    session_.ChooseHostFolder(chosen.toStdString());
    // Free space is recomputed for the newly chosen folder.
    ShowFreeSpace();
}

// The details button toggles the licence box between the page text and the licence document.
void InstallerDialog::OpenLicence() {
    const std::string& doc = session_.script.licenseDoc;
    // An address is the browser's to show.
    if (doc.rfind("http:", 0) == 0) {
        openDocument(doc);
        return;
    }
    // A file is shown in the page's own box, read-only, and the button leads back to the page's text.
    if (showingDocument_) {
        showingDocument_ = false;
        licenseText->setFont(WizardFont(session_.script.BodyFont(session_.script.licenseFont)));
        licenseText->setPlainText(Shown(Expanded("body")));
        details->setText(Text(kDlgDetails));
        return;
    }
    // Only the part before the first comma is the file name: "license.txt,5" opens license.txt
    // from the source folder.
    const std::string path = platform::JoinPath(session_.folders.source, doc.substr(0, doc.find(',')));
    QFile file(Q(path));
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        // At most kMaxDocument bytes (1,048,576) are read, and HTML files are shown as plain text.
        text = QString::fromUtf8(file.read(kMaxDocument));
        if (path.ends_with(".html") || path.ends_with(".htm"))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
    } else {
        text = Q(FillMarks(session_.strings.String(kDlgUnreadable), {path}));
    }
    // The document in the normal font: the page's own text may be bold.
    licenseText->setFont(WizardFont(session_.script.normalFont));
    licenseText->setPlainText(text);
    licenseText->moveCursor(QTextCursor::Start);
    showingDocument_ = true;
    details->setText(Text(kDlgSummary));
}

void InstallerDialog::Cancel() {
    // On the finish page, Cancel acts as Finish. Elsewhere it asks first, and answering No leaves
    // the wizard where it was.
    if (page_ == kPageFinish) {
        Finish();
        return;
    }
    if (platform::Ui().ShowMessage(CancelQuestion(this, session_.strings.String(kStrCancelQuestion),
                                                  session_.strings.String(kDlgYes),
                                                  session_.strings.String(kDlgNo))) == platform::Answer::Yes)
        done(QDialog::Rejected);
}

std::string InstallerDialog::FinishText() const {
    const InstallState s = session_.state;
    // These three states count as a new title being added; any other state uses the "updated"
    // wording.
    const bool added =
        s == InstallState::NotFound || s == InstallState::HostFound || s == InstallState::PortalPresent;
    std::string text = FillMarks(session_.strings.String(added ? kStrTitleAdded : kStrTitleUpdated),
                                 {session_.title.title, session_.portal.displayName});
    // When the title and the portal name are equal ignoring case, only the text before the first
    // '/' is kept. If there is no '/', find gives npos and the whole text stays.
    if (strcasecmp(session_.title.title.c_str(), session_.portal.displayName.c_str()) == 0)
        text = text.substr(0, text.find('/'));
    return text;
}

// Announces the finish, then opens the finish document if the box is ticked, and always accepts
// the dialog.
void InstallerDialog::Finish() {
    const std::string text = FinishText();
    NotifyFinished({session_.strings.String(kStrContentManager), session_.strings.String(kStrFamilyProgram)},
                   text);
    const std::string& doc = session_.script.finishDoc;
    if (!doc.empty() && helpCheck->isChecked()) {
        if (doc.rfind("http:", 0) == 0) {
            openDocument(doc);
        } else {
            // In test mode the document comes from the source folder rather than the install
            // folder. As with the licence, only the part before the first comma is the file name.
            const std::string folder =
                session_.folders.testMode ? session_.folders.source : session_.installFolder;
            openDocument(platform::JoinPath(folder, doc.substr(0, doc.find(','))));
        }
    }
    done(QDialog::Accepted);
}

void InstallerDialog::paintEvent(QPaintEvent*) {
    // The welcome and finish pages paint the portal picture, and every other page paints the title
    // picture, with the heading stored by ShowPage.
    const QImage& picture = page_ == kPageWelcome || page_ == kPageFinish ? portalPicture_ : titlePicture_;
    PaintWizardFrame(this, picture, session_.script.titleFont, heading_);
}

}  // namespace setup
