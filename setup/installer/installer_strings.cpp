#include "setup/installer/installer_strings.h"

namespace setup {

std::map<int, const char*> InstallerStrings() {
    return {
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
        {kStrInUseNotice,
         "このプログラムをアップデートします。\n一度終了させてください。\n"
         "ここをクリックするとこのプログラムが前面に表示されます。"},
        {kStrTitleUpdated, "タイトルがアップデートされました。\n%s / %s"},
        {kStrTitleAdded, "新しいタイトルが追加されました。\n%s / %s"},
    };
}

}  // namespace setup
