/*
 * Drives SettingDialog through its controls, found by id, and calls Take directly rather than
 * pressing OK. The fixture's scripted UI, installed by the scope, answers queued questions and
 * records each message shown, so folder checks can be steered and their texts checked. Each test
 * works under its own temporary folder.
 */
#include "editor/setting_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "editor/control_ids.h"
#include "platform/ui_services.h"
#include "testdata/temp_folder.h"

namespace editor {
namespace {

struct SettingFixture : testing::Test {
    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    TempFolder temp;
    StyleParameters style = DefaultStyleParameters();
    EditorSettings settings;

    // Looks a control up by its id and casts it; a control of another type gives null.
    template <class T>
    T* Control(QWidget& dialog, int id) {
        return dynamic_cast<T*>(FindControl(&dialog, id));
    }
};

TEST_F(SettingFixture, TheFixedSizeIsEditableOnlyWhileFixedIsChosenAndTakenOnlyThen) {
    style.FixSize = 700;
    SettingDialog dialog(style, settings);
    // Writing PathDefault after construction does not reach the dialog; the folder field is set
    // directly so Take's folder check passes.
    std::snprintf(style.PathDefault, kPathBufferSize, "%s", temp.Path().c_str());
    Control<QLineEdit>(dialog, 2504)->setText(QString::fromStdString(temp.Path()));
    auto* size = Control<QLineEdit>(dialog, 2509);
    EXPECT_FALSE(size->isEnabled());
    Control<QRadioButton>(dialog, 2502)->setChecked(true);
    EXPECT_TRUE(size->isEnabled());
    // A negative size is accepted, since Take does no range check on it.
    size->setText(QStringLiteral("-40"));
    Control<QRadioButton>(dialog, 2501)->setChecked(true);
    EXPECT_FALSE(size->isEnabled());
    ASSERT_TRUE(dialog.Take());
    EXPECT_EQ(style.ModeSize, 1);
    EXPECT_EQ(style.FixSize, 700) << "not Fixed: the field is not read";
    Control<QRadioButton>(dialog, 2502)->setChecked(true);
    ASSERT_TRUE(dialog.Take());
    EXPECT_EQ(style.ModeSize, 2);
    EXPECT_EQ(style.FixSize, -40);
    EXPECT_EQ(settings.PathUser, temp.Path()) << "the Load/Save folder follows the work folder";
}

TEST_F(SettingFixture, AMissingWorkFolderIsMadeOnlyWhenTheUserSaysYes) {
    SettingDialog dialog(style, settings);
    const std::string missing = temp / "a/b/c";
    Control<QLineEdit>(dialog, 2504)->setText(QString::fromStdString(missing));
    // The queued No answers question 903, so Take fails and no folder is made.
    ui.QueueAnswer(platform::Answer::No);
    EXPECT_FALSE(dialog.Take());
    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Folder dose not exist. \n" + missing + "\n\nDo you want make a new folder?");
    // With Yes, mkpath makes all three missing levels and Take succeeds.
    ui.QueueAnswer(platform::Answer::Yes);
    EXPECT_TRUE(dialog.Take());
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    EXPECT_STREQ(style.PathDefault, missing.c_str());
}

TEST_F(SettingFixture, AWorkFolderPathOf256BytesIsRefused) {
    SettingDialog dialog(style, settings);
    // One slash and 255 letters make 256 bytes, one over the limit, so only message 905 is shown
    // and no question is asked.
    const std::string tooLong = "/" + std::string(255, 'x');
    Control<QLineEdit>(dialog, 2504)->setText(QString::fromStdString(tooLong));
    EXPECT_FALSE(dialog.Take());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind("The path name must be no more than 255 words.", 0), 0u);
    // A chosen folder that long is not taken either.
    dialog.chooseFolder = [&](const QString&) { return QString::fromStdString(tooLong); };
    Control<QLineEdit>(dialog, 2504)->setText(QStringLiteral("/tmp"));
    // Clicking Refer runs the replaced chooser; its over-long answer must leave /tmp in the field.
    static_cast<QAbstractButton*>(FindControl(&dialog, 2505))->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, 2504)->text(), QStringLiteral("/tmp"));
}

}  // namespace
}  // namespace editor
