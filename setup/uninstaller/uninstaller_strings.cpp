/*
 * The removal program's built-in Japanese texts, keyed by the UnInstallerStringId values of the
 * header. The Local library's English table uses the same ids, so each id found there has a
 * counterpart here.
 */
#include "setup/uninstaller/uninstaller_strings.h"

namespace setup {

// Builds and returns a new map on each call, so a caller that looks texts up repeatedly should
// keep the result.
std::map<int, const char*> UnInstallerStrings() {
    return {
        {kRemovalStrCannotRun, "アンインストールに必要なファイルが存在しないため実行できません。"},
        {kRemovalStrErrorMark, "*** エラー *** > "},
        {kRemovalStrTitleColumn, "タイトル"},
        {kRemovalStrCancelQuestion, "アンインストールを中止しますか？"},
        {kRemovalStrFamilyProgram, "Pemberlow Playgrove"},
        {kRemovalStrContentManager, "コンテンツマネージャ"},
        {kRemovalStrLogoAddress, ""},
        {kRemovalStrCloseNotice,
         "このプログラムを削除します。\n終了させてください。\n"
         "ここをクリックするとこのプログラムが前面に表示されます。"},
        {kRemovalStrRemoved, "タイトルが削除されました。\n%s"},

        {kRemovalDlgBack, "＜戻る（&B）"},
        {kRemovalDlgNext, "次へ（&N）＞"},
        {kRemovalDlgCancel, "キャンセル"},
        {kRemovalDlgFinish, "完了"},
        {kRemovalDlgYes, "はい"},
        {kRemovalDlgNo, "いいえ"},
        {kRemovalDlgCaption, "アンインストール - "},
        {kRemovalDlgSeries, " シリーズ"},
        {kRemovalDlgSelectAll, "すべて選択"},
        {kRemovalDlgMessageCaption, "アンインストール"},
    };
}

}  // namespace setup
