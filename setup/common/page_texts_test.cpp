/*
 * Checks the page text files and their expansion: block parsing with headings, trimming,
 * case-blind names and buffer cuts, then conditions that keep or drop blocks and variables
 * replaced in order. Values that name themselves must stop at the pass limit or the size bound,
 * and the work must grow linearly with the text. A randomized test compares ExpandPageText, which
 * resumes its searches through trackers, with PlainExpansion, which searches the whole text on
 * every step.
 */
#include "setup/common/page_texts.h"

#include <gtest/gtest.h>

#include <random>

#include "setup/common/installer_pages.h"
#include "setup/common/page_expansion.h"
#include "setup/common/uninstaller_pages.h"
#include "testdata/work_growth.h"

namespace {

using setup::InstallerTextState;
using setup::InstallState;

TEST(PageText, BlocksGiveHeadingsAndTrimmedBodies) {
    setup::PageTexts texts(setup::InstallerPages());
    // Each block runs to the character before the next "[[[", so the welcome block ends in
    // "text.\r" and TrimmedBody drops that CR before appending CR LF; the preamble before the
    // first "[[[" is skipped.
    texts.Parse(
        "ignored preamble\r\n"
        "[[[welcome]]]<<<Welcome to the setup>>>\r\nOne line of text.\r\n"
        "[[[Ready]]]\r\nFirst body\r\n"
        "[[[Ready]]]\r\nSecond body\r\n\r\n\r\n\r\n\r\n"
        "[[[Unknown]]]\r\nnot a page\r\n"
        "[[[Finish]]]<<<Done>>>\r\nfirst finish\r\n"
        "[[[Finish]]]\r\nlater finish, no heading\r\n"
        "[[[Title]]]\r\n\r\n  indented line  \r\nlast line without a line end");
    // Names and keys match without regard to case, so the block named "welcome" fills the Welcome
    // page.
    const setup::PageText* welcome = texts.Find("WELCOME");
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->heading, "Welcome to the setup");
    EXPECT_EQ(welcome->body, "One line of text.\r\n");
    // Later blocks replace the body, and the heading only when they have one.
    EXPECT_EQ(texts.Find("Ready")->heading, "インストールの準備ができました");
    // The second Ready block ends in four CR LF and a CR; the CR and all four pairs go, then one
    // CR LF is added.
    EXPECT_EQ(texts.Find("Ready")->body, "Second body\r\n");
    EXPECT_EQ(texts.Find("Finish")->heading, "Done");
    EXPECT_EQ(texts.Find("Finish")->body, "later finish, no heading\r\n");
    // The last block runs to the end of the file: only one of its two leading CR LF goes, and the
    // unterminated last line gets a CR LF.
    EXPECT_EQ(texts.Find("Title")->body, "\r\n  indented line  \r\nlast line without a line end\r\n");
    EXPECT_EQ(texts.Find("Select")->body, "");
    EXPECT_EQ(texts.Find("Select")->heading, "ホストプログラムの選択");
    // Unknown is no page key, so its block is ignored and Find returns nullptr.
    EXPECT_EQ(texts.Find("Unknown"), nullptr);
}

TEST(PageText, UnusualFilesStillParse) {
    struct Case {
        const char* what;
        std::string text;
        std::string body;
    };
    // Twelve CR LF after the text and nothing after them, since the file ends there.
    std::string twelveLineEnds = "[[[Welcome]]]\r\nx";
    for (int i = 0; i < 12; ++i)
        twelveLineEnds += "\r\n";
    // With LF line ends the text becomes CR LF first, so the Welcome block ends in "line
    // two\r\n\r"; the CR and one pair go and one CR LF comes back. An empty block trims to nothing
    // and gets a CR LF; with no blocks the body stays empty.
    const Case cases[] = {
        {"LF line ends", "[[[Welcome]]]\nline one\nline two\n\n[[[Check]]]\n", "line one\r\nline two\r\n"},
        {"unclosed name ends the parsing", "[[[Welcome]]]\r\nkept\r\n[[[Check\r\nrest", "kept\r\n"},
        // The file's last line end and ten more pairs go; the twelfth stays.
        {"twelve line ends at the end", twelveLineEnds, "x\r\n\r\n"},
        {"empty block", "[[[Welcome]]][[[Check]]]", "\r\n"},
        {"no blocks", "just text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setup::PageTexts texts(setup::UnInstallerPages());
        texts.Parse(c.text);
        EXPECT_EQ(texts.Find("Welcome")->body, c.body);
    }

    setup::PageTexts texts(setup::UnInstallerPages());
    // The heading is 300 bytes and the body 9000 plus the added CR LF; the test expects each to be
    // cut to one less than its buffer of 256 and 8192.
    texts.Parse("[[[Welcome]]]<<<" + std::string(300, 'h') + ">>>" + std::string(9000, 'b'));
    EXPECT_EQ(texts.Find("Welcome")->heading.size(), 255u);
    EXPECT_EQ(texts.Find("Welcome")->body.size(), 8191u);
    EXPECT_FALSE(texts.Load("/nonexistent/UnInstaller.txt"));
}

std::string Expand(const std::string& text, const InstallerTextState& state) {
    return setup::ExpandInstallerText(text, state);
}

TEST(PageTextExpansion, ConditionsKeepOrDropTheirBlocks) {
    const std::string text =
        "Start\r\n"
        "%<CONDITION !UPDATE%\r\nfirst installation\r\n%CONDITION>%\r\n"
        "%<CONDITION UPDATE%\r\nupdating\r\n%CONDITION>%\r\n"
        "End\r\n";
    InstallerTextState state;
    // The default state is NotFound, so !UPDATE holds: its markers and their line ends go while
    // its line stays, the UPDATE block goes whole, and the final CR LF after End is cut.
    EXPECT_EQ(Expand(text, state), "Start\r\nfirst installation\r\nEnd");
    state.installState = InstallState::Update;
    EXPECT_EQ(Expand(text, state), "Start\r\nupdating\r\nEnd");

    InstallerTextState letters;
    letters.variants = "AB";
    const std::string variants =
        "%<CONDITION B%\r\nB\r\n%CONDITION>%\r\n"
        "%<CONDITION C%\r\nC\r\n%CONDITION>%\r\n"
        "%<CONDITION !C%\r\nnot C\r\n%CONDITION>%\r\n"
        "%<CONDITION XYA%\r\nany letter\r\n%CONDITION>%\r\n";
    // With variants "AB": B holds, C fails so !C holds, and XYA holds through its A.
    EXPECT_EQ(Expand(variants, letters), "B\r\nnot C\r\nany letter");

    struct Case {
        const char* name;
        InstallState installState;
        std::size_t shortcuts;
        bool hostChoice;
        const char* desktop;
        bool holds;
    };
    // SHORTCUT needs entries and a fresh state: one shortcut with HostFound holds, none fails, and
    // Update fails even with one.
    const Case cases[] = {
        {"SHORTCUT", InstallState::HostFound, 1, false, "", true},
        {"SHORTCUT", InstallState::HostFound, 0, false, "", false},
        {"SHORTCUT", InstallState::Update, 1, false, "", false},
        {"HOME", InstallState::PortalPresent, 0, false, "", true},
        {"NEWEST", InstallState::Newest, 0, false, "", true},
        {"EXIST", InstallState::Newest, 0, false, "", true},
        {"EXIST", InstallState::HostFound, 0, false, "", false},
        {"HOST", InstallState::HostFound, 0, true, "", true},
        {"NGHOST", InstallState::NotFound, 0, true, "", true},
        {"NGHOST", InstallState::HostFound, 0, true, "", false},
        {"DESKTOP", InstallState::NotFound, 0, false, "Shader", true},
        {"DESKTOP", InstallState::NotFound, 0, false, "", false},
    };
    for (const Case& c : cases) {
        InstallerTextState s;
        s.installState = c.installState;
        s.shortcutCount = c.shortcuts;
        s.hostChoice = c.hostChoice;
        s.desktop = c.desktop;
        EXPECT_EQ(setup::InstallerCondition(s, c.name), c.holds) << c.name << " " << int(c.installState);
    }
    // The uninstaller's expansion is checked through MULTI: the test expects it to hold for two
    // titles and to fail for one, leaving only "x".
    setup::UnInstallerTextState removal;
    removal.titleCount = 2;
    EXPECT_EQ(setup::ExpandUnInstallerText("%<CONDITION MULTI%\r\nmany\r\n%CONDITION>%\r\n", removal),
              "many");
    removal.titleCount = 1;
    EXPECT_EQ(setup::ExpandUnInstallerText("%<CONDITION MULTI%\r\nmany\r\n%CONDITION>%\r\nx", removal), "x");
}

TEST(PageTextExpansion, MalformedBlocksStayAsTheyAre) {
    // These stop at different checks: no '%' closes the name; the end marker stands before the
    // start marker; the name is empty; the name has 27 letters, one past kMaxConditionName; and
    // the first '%' after the name is the end marker's own.
    const std::string cases[] = {
        "%<CONDITION UPDATE\r\nno closing percent",
        "%CONDITION>%\r\nend before start %<CONDITION UPDATE%",
        "%<CONDITION %\r\nempty name\r\n%CONDITION>%",
        "%<CONDITION ABCDEFGHIJKLMNOPQRSTUVWXYZA%\r\ntoo long\r\n%CONDITION>%",
        "%<CONDITION X %CONDITION>% (the name would run into the end marker)",
    };
    for (const std::string& text : cases)
        EXPECT_EQ(Expand(text, InstallerTextState()), text);
}

TEST(PageTextExpansion, VariablesAreReplacedInTheirOrder) {
    InstallerTextState state;
    state.title = "Shader";
    state.portal = "Pemberlow Series";
    state.portalOldVer = 1.5;
    state.titleNewVer = 2;
    // Each pass replaces only the first %TITLE%, so three passes are needed, and the pass limit
    // counts those three occurrences.
    EXPECT_EQ(Expand("%TITLE%, %TITLE% and %TITLE% of %PORTAL%\r\n", state),
              "Shader, Shader and Shader of Pemberlow Series");
    // host defaults to "Unkown" and hostVersion is empty; the versions print with two decimals.
    EXPECT_EQ(Expand("%HOST% %HOSTVERSION%|%PORTALOLDVER% -> %TITLENEWVER%", state), "Unkown |1.50 -> 2.00");
    EXPECT_EQ(Expand("%INSTALL%", state), "インストール");
    state.installState = InstallState::Newest;
    EXPECT_EQ(Expand("%INSTALL%", state), "アップデート");

    // A value may name another variable; a value holding its own variable would never end: the
    // expansion stops and ordinary text is done.
    state.title = "Foo for %PORTAL%";
    // %PORTAL% comes before %TITLE% in the list, so the %PORTAL% that the title brings in is
    // replaced in the next pass.
    EXPECT_EQ(Expand("%TITLE%", state), "Foo for Pemberlow Series");
    state.title = "[%TITLE%]";
    // The limit is 64 extra passes plus one each for %TITLE% and %PORTAL%, 66 in all: %PORTAL%
    // goes in the first pass, and %TITLE% gains a bracket on each side every pass, leaving 66 of
    // each around it.
    const std::string expanded = Expand("%TITLE% and %PORTAL%", state);
    EXPECT_TRUE(expanded.starts_with("[[[[")) << expanded;
    EXPECT_TRUE(expanded.ends_with("%TITLE%" + std::string(66, ']') + " and Pemberlow Series")) << expanded;

    // A hostile text cannot make the expansion large: 8 KB of variables whose values name themselves
    // stop growing at the bound (without it the first grew to 378 KB); the bound also bounds the work.
    for (const std::string& value : {"<%TITLE%" + std::string(250, 'x'), std::string("%TITLE%%TITLE%")}) {
        state.title = value;
        state.portal = value;
        std::string body;
        while (body.size() < 8000)
            body += "%TITLE%%PORTAL%\r\n";
        EXPECT_LE(Expand(body, state).size(), setup::kMaxExpandedText);
    }
    // Each variable is looked for from where the text last changed: searching the whole text for every
    // replacement made the work grow with the square of the text.
    state.title = "T";
    state.portal = "P";
    const double growth = GrowthFromNTo4N(2000, [&](int size) {
        std::string body;
        while (body.size() < std::size_t(size))
            body += "%TITLE%%PORTAL%\r\n";
        // Each 17-byte line "%TITLE%%PORTAL%\r\n" becomes the 4 bytes "TP\r\n", and the final CR
        // LF is cut: asking for 2000 gives 118 lines, or 2006 bytes, which expand to 470.
        EXPECT_EQ(Expand(body, state).size(), body.size() / 17 * 4 - 2);
    });
    EXPECT_LT(growth, kLinearGrowth);

    // Variables inside a kept block are replaced too.
    state.installState = InstallState::Update;
    state.title = "Shader";
    EXPECT_EQ(Expand("%<CONDITION UPDATE%\r\n%TITLE% is updated\r\n%CONDITION>%\r\n", state),
              "Shader is updated");
}

// The expansion read straight from its rules, searching the whole text every time: the expansion
// must give the same text for any input, while searching only where a change could have touched it.
std::string PlainExpansion(std::string text, const setup::ConditionTest& condition,
                           const std::vector<setup::TextVariable>& variables) {
    const std::string_view startMarker = "%<CONDITION ", endMarker = "%CONDITION>%";
    auto occurrences = [&](std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); !what.empty() && at != std::string::npos;
             at = text.find(what, at + what.size()))
            ++n;
        return n;
    };
    auto lineEnd = [&](std::size_t at) {
        // at may equal the size when an end marker closes the text; checking it first keeps
        // compare from throwing for a position past the end.
        return at <= text.size() && text.compare(at, 2, "\r\n") == 0 ? 2u : 0u;
    };
    std::size_t passes = occurrences(startMarker) + 64;
    for (const auto& v : variables)
        passes += occurrences(v.name);
    // Unlike ExpandPageText it has no trackers: every marker and variable is searched from the
    // start of the text on every pass.
    for (std::size_t pass = 0; pass < passes; ++pass) {
        bool changed = false;
        const std::size_t start = text.find(startMarker), end = text.find(endMarker);
        if (start != std::string::npos && end != std::string::npos && end >= start) {
            const std::size_t nameStart = start + startMarker.size(), percent = text.find('%', nameStart);
            const std::size_t length = percent == std::string::npos ? 0 : percent - nameStart;
            if (percent != std::string::npos && percent < end && length > 0 &&
                length <= setup::kMaxConditionName) {
                const std::string name = text.substr(nameStart, length);
                const bool holds = name[0] == '!' ? !condition(name.substr(1)) : condition(name);
                const std::size_t endLength = endMarker.size() + lineEnd(end + endMarker.size());
                if (holds) {
                    text.erase(end, endLength);
                    text.erase(start, percent + 1 + lineEnd(percent + 1) - start);
                } else {
                    text.erase(start, end + endLength - start);
                }
                changed = true;
            }
        }
        for (const auto& v : variables) {
            // An empty name matches nothing, just as a Tracker with an empty pattern finds
            // nothing.
            const std::size_t at = v.name.empty() ? std::string::npos : text.find(v.name);
            if (at == std::string::npos) continue;
            if (v.value.size() > v.name.size() &&
                text.size() - v.name.size() + v.value.size() > setup::kMaxExpandedText) {
                // At the bound the text stays as far as it was expanded, with the same final CR LF
                // cut as at the normal end.
                if (text.ends_with("\r\n")) text.resize(text.size() - 2);
                return text;
            }
            text.replace(at, v.name.size(), v.value);
            changed = true;
        }
        if (!changed) break;
    }
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}

TEST(PageTextExpansion, GivesWhatTheRulesGiveForAnyText) {
    // The pieces hold whole and broken markers, stray '%' signs and parts of names, so matches can
    // form across joins and across replaced values.
    const char* pieces[] = {"%A%",
                            "%B%",
                            "%CC%",
                            "%",
                            "A",
                            "x",
                            "\r\n",
                            "%<CONDITION ",
                            "%CONDITION>%",
                            "!",
                            "Y%",
                            "N%",
                            "%<CONDITION Y%\r\n",
                            "%CONDITION>%\r\n",
                            " ",
                            "%A",
                            "C%"};
    // The values hold names, markers and line ends, so a replacement can create a new match before
    // or across it, which the trackers must still find.
    const char* values[] = {
        "",  "a",  "%A%", "x%A%y", "%B%", "%A%%B%", "%CC%%A%", "%<CONDITION Y%\r\n", "%CONDITION>%",
        "%", "C%", "\r\n"};
    std::mt19937 random(14);
    auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
    // A name holds when it contains Y, so "Y%" pieces make names that hold and "N%" pieces names
    // that fail.
    const setup::ConditionTest condition = [](std::string_view name) { return name.find('Y') != name.npos; };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = int(random() % 30); n > 0; --n)
            text += pick(pieces);
        std::vector<setup::TextVariable> variables = {
            {"%A%", pick(values)}, {"%B%", pick(values)}, {"%CC%", pick(values)}, {"", pick(values)}};
        // A 2003-byte value that names itself grows the text by 2000 bytes per pass, so a text
        // holding %A% passes kMaxExpandedText (65536) long before the 64 extra passes end.
        if (round % 100 == 0) variables[0].value = std::string(2000, 'z') + "%A%";  // reaches the bound
        ASSERT_EQ(setup::ExpandPageText(text, condition, variables),
                  PlainExpansion(text, condition, variables))
            << text;
    }
}

}  // namespace
