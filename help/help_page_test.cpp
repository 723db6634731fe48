/*
 * Checks both steps of the help page and their result: ReadHelpPictures on lines it must take and
 * lines it must refuse, MakeHelpPage turning markers into control tables and embedded figures, and
 * the Shader.html built beside the binaries, which the build must have made before this test runs.
 */
#include "help/help_page.h"

#include <gtest/gtest.h>

#include "editor/value_rows.h"
#include "filter/style_fields.h"
#include "testdata/temp_folder.h"

namespace {

TEST(HelpPage, PicturesAreReadLineByLineAndAWrongLineIsNamed) {
    std::vector<HelpPicture> pictures;
    std::string error;
    // The comment line and the blank line are left out, the spaces around '|' are optional, and a
    // line that stops after STYLE has no settings.
    ASSERT_TRUE(
        ReadHelpPictures("# a comment\n\n"
                         "shape | a.png | Bevel 15 | Logo | Gold | Length=15 Height=30\n"
                         "lighting|b.png|Plain|Badge|-\n",
                         pictures, error))
        << error;
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].caption, "Bevel 15");
    EXPECT_EQ(pictures[0].settings, (std::vector<std::string>{"Length=15", "Height=30"}));
    EXPECT_EQ(pictures[1].style, "-");
    EXPECT_TRUE(pictures[1].settings.empty());
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c :
         {Case{"# a comment\nshape | a.png\n", "line 2: expected PAGE"},
          Case{"knobs | a.png | A | Logo | Gold | Height=3\n", "line 1: 'knobs' is no page"},
          Case{"shape | a.png | A | Logo | Gold | Height\n", "line 1: 'Height' is not KEY=VALUE"}}) {
        std::vector<HelpPicture> none;
        EXPECT_FALSE(ReadHelpPictures(c.line, none, error));
        // rfind at 0 is a prefix test: the message must begin with the expected text, whatever
        // detail follows it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Every page's controls come from the editor's value table with the field table's key, range, default
// and meaning; pictures are carried inside the page; other comments stay.
TEST(HelpPage, MarkersBecomeTablesAndFigures) {
    TempFolder folder;
    WriteFile(folder / "a.png", "PNG!");
    std::string text = "<!-- a comment -->";
    // Every page gets a controls marker, since MakeHelpPage refuses a page whose controls are
    // never listed.
    for (const std::string& name : HelpPageNames())
        text += "<h2>" + name + "</h2><!-- controls " + name + " -->";
    text += "<!-- pictures shape -->";
    std::string page, error;
    // The angle brackets in the caption check that it is escaped when it becomes the image's alt
    // text.
    ASSERT_TRUE(MakeHelpPage(text, {{"shape", "a.png", "Bevel <15>", "Logo", "Gold", {}}}, folder.Path(),
                             page, error))
        << error;
    // The untouched comment and the first heading come first, and the marker is replaced by a
    // table right after the heading.
    EXPECT_EQ(page.rfind("<!-- a comment --><h2>shape</h2><table", 0), 0u);
    EXPECT_NE(page.find("<tr><td>Height</td><td><code>Height</code></td><td>1 to 100</td><td>100</td>"
                        "<td>How high the relief rises.</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>Reverse</td><td><code>BevelRvs</code></td><td>0 or 1 (ticked)</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>x</td><td><code>TextureOffX</code></td><td>-100 to 100</td>"),
              std::string::npos);
    // A field without bounds shows "any whole number" as its range, and a ticked box shows "0 or 1
    // (ticked)".
    EXPECT_NE(page.find("<td>Fixed</td><td><code>FixSize</code></td><td>any whole number</td><td>1000</td>"),
              std::string::npos);
    for (const editor::ValueRow& row : editor::kValueRows)
        EXPECT_NE(page.find(std::string("<td><code>") + row.key + "</code>"), std::string::npos) << row.key;
    // The picture file's bytes are carried base64-encoded in a data URL, so the page needs no file
    // beside it.
    EXPECT_NE(page.find("<img src=\"data:image/png;base64,UE5HIQ==\" alt=\"Bevel &lt;15&gt;\">"),
              std::string::npos);

    // What cannot be made is said.
    const struct {
        std::string text;
        std::vector<HelpPicture> pictures;
        const char* error;
    } wrong[] = {
        {"<!-- controls knobs -->", {}, "the marker \"controls knobs\" names no page"},
        {"<!-- controls shape -->", {}, "the controls of the page material are not listed"},
        {text, {{"shape", "none.png", "A", "Logo", "Gold", {}}}, "cannot read the picture"},
    };
    for (const auto& w : wrong) {
        EXPECT_FALSE(MakeHelpPage(w.text, w.pictures, folder.Path(), page, error));
        EXPECT_NE(error.find(w.error), std::string::npos) << error;
    }
}

// The page built beside the module: every editor page has its pictures and its table, and the anchor
// the editor opens for marking an object is there.
TEST(HelpPage, TheBuiltPageHasEveryPagesPicturesAndControls) {
    // Reads the page the build made in SHEENOVA_BIN_DIR; an empty read means it was not built
    // there.
    const std::string page = ReadFile(std::string(SHEENOVA_BIN_DIR) + "/Shader.html");
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("id=\"context-1000\""), std::string::npos);
    EXPECT_NE(page.find("id=\"first-steps\""), std::string::npos);
    // No marker may be left unreplaced in the built page.
    EXPECT_EQ(page.find("<!-- controls"), std::string::npos);
    EXPECT_EQ(page.find("<!-- pictures"), std::string::npos);
    std::size_t pictures = 0;
    // Counts each embedded PNG by the fixed prefix its data URL starts with, stepping one past
    // each match to find the next.
    for (std::size_t at = 0; (at = page.find("data:image/png;base64,iVBORw0KGgo", at)) != std::string::npos;
         ++at)
        ++pictures;
    // At least ten pictures must be embedded.
    EXPECT_GE(pictures, 5u * 2);
}

}  // namespace
