/*
 * Builds the program's own Japanese string table and maps page keys to heading ids.
 * InstallerStrings fills a fixed map of texts, then adds one heading for each page whose key
 * HeadingId knows, taking the heading from InstallerPages. The headings and the page texts
 * therefore come from a single list. HeadingId turns a key into kDlgHeading plus the page number,
 * or 0 for a key with no default heading. The English table in installer_local.cpp uses the same
 * kDlgHeading offsets, so both languages key their headings alike.
 */
#include "setup/installer/installer_strings.h"

#include <strings.h>

#include <string>
#include <vector>

#include "setup/common/installer_pages.h"
#include "setup/common/setup_strings.h"

namespace setup {

namespace {

// Page keys with a default heading, and the page each belongs to.
struct HeadingPage {
    // Matched against page keys without regard to ASCII case.
    const char* key;
    // Added to kDlgHeading to form the heading's string id.
    int page;
};
// Pages 1, 3, 5, 6 and 9 have no entry here, so they get no default heading from this table.
constexpr HeadingPage kHeadingPages[] = {{"Welcome", 0}, {"License", 2},   {"Select", 4}, {"Destination", 7},
                                         {"Ready", 8},   {"Progress", 10}, {"Finish", 11}};

}  // namespace

int HeadingId(std::string_view key) {
    // The lengths are compared first, so "Wel" does not match "Welcome" as a prefix; for example
    // "finish" gives kDlgHeading + 11.
    for (const HeadingPage& h : kHeadingPages)
        if (key.size() == std::string_view(h.key).size() && strncasecmp(key.data(), h.key, key.size()) == 0)
            return kDlgHeading + h.page;
    // 0 means no heading; InstallerStrings skips such pages.
    return 0;
}

// Each call returns a new map. Its values point into string literals or into the static pages
// vector, never into temporaries.
std::map<int, const char*> InstallerStrings() {
    std::map<int, const char*> table = {
        {kStrFamilyProgram, "Pemberlow Playgrove"},
        {kStrContentManager, "コンテンツマネージャ"},
        {kStrLogoAddress, ""},
        {kStrCancelQuestion, "インストールを中止しますか？"},
        {kStrErrorMark, "*** エラー *** > "},
        {kStrErrorSummary,
         "インストール中に%"
         "d件のエラーが発生しました。\n大変申し訳ございませんが、上記の状況をご報告ください。"},
        {kStrBrowseTitle, "インストール先の選択"},
        {kStrKiloBytes, "K バイト"},
        {kStrInstall, kStringInstall},
        {kStrUpdate, kStringUpdate},
        {kStrInUseNotice,
         "このプログラムをアップデートします。\n一度終了させてください。\n"
         "ここをクリックするとこのプログラムが前面に表示されます。"},
        {kStrTitleUpdated, "タイトルがアップデートされました。\n%s / %s"},
        {kStrTitleAdded, "新しいタイトルが追加されました。\n%s / %s"},

        {kDlgBack, "＜戻る（&B）"},
        {kDlgNext, "次へ（&N）＞"},
        {kDlgCancel, "キャンセル"},
        {kDlgFinish, "完了"},
        {kDlgYes, "はい"},
        {kDlgNo, "いいえ"},
        {kDlgDetails, "詳細を表示"},
        {kDlgAgree, "同意します"},
        {kDlgDisagree, "同意しません"},
        {kDlgSummary, "概要に戻る"},
        {kDlgUnreadable, "%s を読み込めません。"},
        {kDlgHostLabel, "ホストプログラム"},
        {kDlgFolderLabel, "インストール先："},
        {kDlgBrowse, "参照"},
        {kDlgFreeNow, "現在の空き容量："},
        {kDlgFreeAfter, "インストール後の空き容量："},
        {kDlgMenuLabel, "メニュー"},
        {kDlgDesktopLabel, "アイコン"},
        {kDlgMenuChoice + 0, "全ユーザー共通のプログラムメニュー（推奨）"},
        {kDlgMenuChoice + 1, "全ユーザー共通のスタートメニュー"},
        {kDlgMenuChoice + 2, "現在のユーザーのプログラムメニュー"},
        {kDlgMenuChoice + 3, "現在のユーザーのスタートメニュー"},
        {kDlgDesktopChoice + 0, "全ユーザー共通のデスクトップ"},
        {kDlgDesktopChoice + 1, "現在のユーザーのデスクトップ"},
        {kDlgDesktopChoice + 2, "作成しない"},
        {kDlgDesktopCheck, "デスクトップにショートカットを作成する"},
        {kDlgHelpCheck, "使い方を表示する"},
    };
    // The default headings are the pages' own (one list for the table and the page texts).
    static const std::vector<PageText> pages = InstallerPages();
    // pages is static, so the c_str() pointers stored in the table stay valid after this function
    // returns; a key that matched twice would keep the later heading.
    for (const PageText& page : pages)
        if (const int id = HeadingId(page.key); id != 0) table[id] = page.heading.c_str();
    return table;
}

}  // namespace setup
