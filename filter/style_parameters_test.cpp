/*
 * Tests the field table that ties each StyleParameters member to its name, four-character code,
 * style-file section and key, range and parameter-block place, and tests the block copies built on
 * that table. Fields are looked up through the Field helper. Distinct fills a record so that a
 * mixed-up field shows as a wrong value. The block tests pin byte offsets, the byte order of
 * integers and the length-prefixed, zero-ended path areas, so a change to the table's order or to
 * the block layout shows here first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "filter/parameter_block.h"
#include "filter/style_fields.h"
#include "filter/style_parameters.h"

namespace {

// Looks a field up by its exact name; a failed lookup is reported with the name that was asked
// for.
const StyleField& Field(const char* name) {
    const StyleField* field = FindFieldByName(name);
    EXPECT_NE(field, nullptr) << name;
    return *field;
}

TEST(StyleFields, DefaultsOfEveryGroup) {
    const StyleParameters s = DefaultStyleParameters();
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.ModeSize, 0);
    // FixSize keeps its default even while ModeSize is 0, when the reference size is not in use.
    EXPECT_EQ(s.FixSize, 1000);
    EXPECT_EQ(s.Length, 100);
    EXPECT_EQ(s.Height, 100);
    EXPECT_EQ(s.BevelPow, 100);
    EXPECT_EQ(s.Smooth, 1);
    // Pure red both ways.
    EXPECT_EQ(s.ColorH, 0);
    EXPECT_EQ(s.ColorS, 100);
    EXPECT_EQ(s.ColorV, 100);
    EXPECT_EQ(s.ColorR, 255);
    EXPECT_EQ(s.ColorG, 0);
    EXPECT_EQ(s.ColorB, 0);
    // A text field's default is empty whatever the table holds, since DefaultStyleParameters
    // writes every text field with an empty string.
    EXPECT_STREQ(s.PathTexture, "");
    EXPECT_EQ(s.TextureScale, 50);
    EXPECT_EQ(s.TextureThv, 128);
    EXPECT_EQ(s.TextureBend, 50);
    EXPECT_EQ(s.TextureColor, 50);
    EXPECT_EQ(s.ForeGroundScale, 50);
    EXPECT_EQ(s.ForeGroundThv, 128);
    EXPECT_EQ(s.ForeGroundWight, 0);
    // Copied into arrays so that each group compares in one expectation, in LightIndex order:
    // ambient, secondary, primary.
    const std::array<int32_t, 3> light{s.Light[0], s.Light[1], s.Light[2]};
    const std::array<int32_t, 3> angleH{s.AngleH[0], s.AngleH[1], s.AngleH[2]};
    const std::array<int32_t, 3> angleV{s.AngleV[0], s.AngleV[1], s.AngleV[2]};
    EXPECT_EQ(light, (std::array<int32_t, 3>{10, 10, 100}));
    EXPECT_EQ(angleH, (std::array<int32_t, 3>{0, 45, 135}));
    EXPECT_EQ(angleV, (std::array<int32_t, 3>{0, 30, 45}));
    EXPECT_EQ(s.ShadowEnableMain, 1);
    EXPECT_EQ(s.ShadowEnableSub, 1);
    EXPECT_EQ(s.ShadowWight, 50);
    EXPECT_EQ(s.ShadowDif, 1);
    EXPECT_EQ(s.ShadowDist, 10);
}

TEST(StyleFields, LookupByNameAndCode) {
    struct Case {
        const char* name;
        const char code[5];
        int keyIndex;
        KeyType type;
        const char* section;
        const char* key;
        int32_t minimum, maximum;
    };
    // keyIndex is the field's position in ScriptKeys (Height is eighth, index 7), section and key
    // are its place in a style file, and text fields carry a 0 to 0 range.
    const Case cases[] = {
        {"Height", "pMhe", 7, KeyType::Long, "MODEL", "Height", 1, 100},
        {"Through", "pMth", 13, KeyType::Boolean, "MATERIAL", "Through", 0, 1},
        {"PathTexture", "pTpa", 24, KeyType::Text, "TEXTURE", "Filename", 0, 0},
        {"TextureWight", "pTwi", 32, KeyType::Long, "TEXTURE", "Wight", -100, 100},
        {"PathForeGround", "pEpa", 37, KeyType::Text, "FOREGROUND", "Filename", 0, 0},
        {"ForeGroundWight", "pEwi", 42, KeyType::Long, "FOREGROUND", "Wight", 0, 100},
        {"Light0", "pLp0", 47, KeyType::Long, "LIGHT", "Ambient", 0, 100},
        {"AngleH2", "pLh2", 51, KeyType::Long, "LIGHT", "AngleH2", 0, 360},
        {"ShadowEnableSub", "pLes", 55, KeyType::Boolean, "LIGHT", "ShadowEnableSub", 0, 1},
        {"ModeSize", "pSms", 1, KeyType::Long, "SETTING", "SizeStandard", 0, 2},
        {"EraseOut", "pSeo", 5, KeyType::Long, "SETTING", "EraseOutside", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StyleField* byName = FindFieldByName(c.name);
        ASSERT_NE(byName, nullptr);
        // The code lookup and the name lookup must return the same table entry, not just an equal
        // one.
        EXPECT_EQ(FindFieldByCode(FourCharCode(c.code)), byName);
        EXPECT_EQ(byName->keyIndex, c.keyIndex);
        EXPECT_EQ(byName->type, c.type);
        EXPECT_STREQ(byName->section, c.section);
        EXPECT_STREQ(byName->key, c.key);
        EXPECT_EQ(byName->minimum, c.minimum);
        EXPECT_EQ(byName->maximum, c.maximum);
    }
    // Pins the order in which FourCharCode packs the four characters into one 32-bit value.
    EXPECT_EQ(FourCharCode("pMhe"), 0x704D6865u);
    // The colour picker's hue, saturation and value have no scripting key.
    for (const char* name : {"ColorH", "ColorS", "ColorV"}) {
        const StyleField& field = Field(name);
        // A keyless field reports -1 as its keyIndex yet still names a file section.
        EXPECT_FALSE(field.HasKey());
        EXPECT_EQ(field.keyIndex, -1);
        EXPECT_STREQ(field.section, "MATERIAL");
    }
    // Code 0 and an unknown code both find nothing.
    EXPECT_EQ(FindFieldByCode(0), nullptr);
    EXPECT_EQ(FindFieldByCode(FourCharCode("pXxx")), nullptr);
    // Names match case-sensitively, and a file key such as Ambient, the key of Light0, is not a
    // field name.
    EXPECT_EQ(FindFieldByName("height"), nullptr);
    EXPECT_EQ(FindFieldByName("Ambient"), nullptr);
}

TEST(StyleFields, ScriptKeyOrder) {
    // The order differs from the struct: the gammas come before Specular, and the hue, saturation
    // and value fields and the ambient light's angles are absent because they have no key.
    const std::vector<std::string> expected = {"Version",
                                               "ModeSize",
                                               "FixSize",
                                               "TexLocate",
                                               "SaveLock",
                                               "EraseOut",
                                               "Length",
                                               "Height",
                                               "Base",
                                               "BevelPos",
                                               "BevelPow",
                                               "BevelRvs",
                                               "Smooth",
                                               "Through",
                                               "ColorR",
                                               "ColorG",
                                               "ColorB",
                                               "ColorW",
                                               "GammaR",
                                               "GammaG",
                                               "GammaB",
                                               "Specular",
                                               "Reflect",
                                               "Solarization",
                                               "PathTexture",
                                               "TextureScale",
                                               "TextureThv",
                                               "TextureOffX",
                                               "TextureOffY",
                                               "TextureBend",
                                               "TextureColor",
                                               "TextureBump",
                                               "TextureWight",
                                               "TextureHue",
                                               "TextureCroma",
                                               "TextureLight",
                                               "TextureContrast",
                                               "PathForeGround",
                                               "ForeGroundScale",
                                               "ForeGroundThv",
                                               "ForeGroundOffX",
                                               "ForeGroundOffY",
                                               "ForeGroundWight",
                                               "ForeGroundHue",
                                               "ForeGroundCroma",
                                               "ForeGroundLight",
                                               "ForeGroundContrast",
                                               "Light0",
                                               "Light1",
                                               "Light2",
                                               "AngleH1",
                                               "AngleH2",
                                               "AngleV1",
                                               "AngleV2",
                                               "ShadowEnableMain",
                                               "ShadowEnableSub",
                                               "ShadowWight",
                                               "ShadowDif",
                                               "ShadowDist"};
    std::vector<std::string> names;
    for (const StyleField* field : ScriptKeys())
        names.push_back(field->name);
    EXPECT_EQ(names, expected);
}

TEST(StyleFields, GetAndSetValues) {
    StyleParameters s = DefaultStyleParameters();
    // Light2 and AngleV1 reach the arrays through LightIndex: index 2 is the primary light and
    // index 1 the secondary.
    SetInteger(Field("Light2"), s, 77);
    SetInteger(Field("AngleV1"), s, 12);
    EXPECT_EQ(s.Light[kLightPrimary], 77);
    EXPECT_EQ(s.AngleV[kLightSecondary], 12);
    EXPECT_EQ(GetInteger(Field("Light2"), s), 77);

    // Values outside the control range are kept as given.
    struct Case {
        const char* name;
        const char* text;
        bool taken;
        int32_t value;
    };
    // Height's range is 1 to 100, yet 500 and 0 are taken. Text that is not a whole decimal number
    // (letters, a trailing x, empty, a leading space), or that overflows int32_t, is refused, and
    // the default of 100 or 1000 stays.
    const Case cases[] = {
        {"Height", "500", true, 500},      {"Height", "0", true, 0},
        {"TextureOffX", "-20", true, -20}, {"Height", "abc", false, 100},
        {"Height", "12x", false, 100},     {"Height", "", false, 100},
        {"Height", " 5", false, 100},      {"FixSize", "99999999999", false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        // A fresh record for each case, so that a refused text shows the default untouched rather
        // than an earlier case's value.
        StyleParameters t = DefaultStyleParameters();
        EXPECT_EQ(SetFromText(Field(c.name), t, c.text), c.taken);
        EXPECT_EQ(GetInteger(Field(c.name), t), c.value);
    }

    const StyleField& texture = Field("PathTexture");
    // Text fields take the whole text, spaces included, with no number parsing.
    EXPECT_TRUE(SetFromText(texture, s, "/tex/a long name.png"));
    EXPECT_EQ(GetText(texture, s), "/tex/a long name.png");
    EXPECT_TRUE(SetText(texture, s, "/b.png"));
    EXPECT_STREQ(s.PathTexture, "/b.png");
    // Index 7 held the letter e of the earlier, longer path, so the write must clear the buffer
    // past the new terminator.
    EXPECT_EQ(s.PathTexture[7], 0) << "the rest of the buffer is cleared";
    // 255 bytes fill the 256-byte buffer together with its terminator; one byte more is refused,
    // and the stored text stays as it was.
    const std::string longest(255, 'p');
    EXPECT_TRUE(SetText(texture, s, longest));
    EXPECT_EQ(GetText(texture, s), longest);
    EXPECT_FALSE(SetText(texture, s, longest + "q"));
    EXPECT_EQ(GetText(texture, s), longest);
    // Text calls on an integer field are refused, and GetText returns empty for it.
    EXPECT_FALSE(SetText(Field("Height"), s, "/x"));
    EXPECT_EQ(GetText(Field("Height"), s), "");
}

// A record with a distinct value in every integer field and both paths set.
StyleParameters Distinct() {
    // value steps by 7 from -5, so the fields get 2, 9, 16 and so on, each one different.
    StyleParameters s;
    int32_t value = -5;
    for (const StyleField& field : kStyleFields)
        SetInteger(field, s, value += 7);
    SetText(Field("PathTexture"), s, "/textures/Wood.png");
    SetText(Field("PathForeGround"), s, "/environment/Sky.jpg");
    return s;
}

TEST(ParameterBlock, Layout) {
    struct Case {
        const char* name;
        std::size_t offset;
    };
    // Integers take 4 bytes each in ScriptKeys order, and each path takes an area of 256 bytes.
    // Solarization, the 24th key, sits at 23 × 4 = 92; PathTexture at 96 runs to 351, so
    // TextureScale starts at 352.
    const Case cases[] = {
        {"Version", 0},           {"Solarization", 92},     {"PathTexture", 96},
        {"TextureScale", 352},    {"TextureContrast", 396}, {"PathForeGround", 400},
        {"ForeGroundScale", 656}, {"Light0", 692},          {"ShadowDist", 736},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockOffset(Field(c.name)), c.offset) << c.name;
    // A keyless field reports the block size as its offset, a place no byte of the block has.
    EXPECT_EQ(BlockOffset(Field("ColorH")), kParameterBlockSize);

    std::array<uint8_t, kParameterBlockSize> block;
    // The 0xAA fill shows what ClearNewBlock writes: rows per strip becomes 1, and the flags and
    // bytes 100 and 351 inside the texture path area become zero.
    block.fill(0xAA);
    ClearNewBlock(block);
    EXPECT_EQ(RowsPerStrip(block), 1);
    EXPECT_EQ(block[kBlockShowDialog], 0);
    EXPECT_EQ(block[kBlockHostRefused], 0);
    EXPECT_EQ(block[100], 0);
    EXPECT_EQ(block[351], 0);

    // Height, keyIndex 7, lands at 7 × 4 = 28 with its lowest byte first, so 0x01020304 reads 4,
    // 3, 2, 1. TextureOffX at 360 stores -2 with low byte 0xFE. A rows per strip of 300 = 1 × 256
    // + 44 is stored as 44, then 1, at 742 and 743.
    WriteBlockInteger(block, Field("Height"), 0x01020304);
    WriteBlockInteger(block, Field("TextureOffX"), -2);
    SetRowsPerStrip(block, 300);
    EXPECT_EQ((std::vector<int>{block[28], block[29], block[30], block[31]}), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(ReadBlockInteger(block, Field("TextureOffX")), -2);
    EXPECT_EQ(block[360], 0xFE);
    EXPECT_EQ(block[742], 44);
    EXPECT_EQ(block[743], 1);

    WriteBlockText(block, Field("PathTexture"), "/a.png");
    // A path area is a length byte followed by the text and a zero, so comparing 7 bytes includes
    // the terminator at 103.
    EXPECT_EQ(block[96], 6);
    EXPECT_EQ(std::memcmp(&block[97], "/a.png", 7), 0);
}

TEST(ParameterBlock, RoundTripKeepsEveryKeyAndOnlyKeys) {
    const StyleParameters live = Distinct();
    std::array<uint8_t, kParameterBlockSize> block;
    ClearNewBlock(block);
    // Flags set before the copy must survive it, as must rows per strip: CopyLiveToBlock writes
    // the key areas and leaves these bytes alone.
    block[kBlockShowDialog] = 1;
    block[kBlockHostCapable] = 1;
    CopyLiveToBlock(live, block);
    EXPECT_EQ(block[kBlockShowDialog], 1);
    EXPECT_EQ(block[kBlockHostCapable], 1);
    EXPECT_EQ(RowsPerStrip(block), 1);

    // The record starts from defaults rather than from Distinct, so a key the block failed to
    // carry shows up as a default value.
    StyleParameters back = DefaultStyleParameters();
    CopyBlockToLive(block, back);
    for (const StyleField* field : ScriptKeys()) {
        SCOPED_TRACE(field->name);
        EXPECT_EQ(GetInteger(*field, back), GetInteger(*field, live));
        EXPECT_EQ(GetText(*field, back), GetText(*field, live));
    }
    // Fields without a key keep what the record held.
    EXPECT_EQ(back.ColorH, 0);
    EXPECT_EQ(back.ColorS, 100);
    EXPECT_EQ(back.AngleH[kLightAmbient], 0);
}

TEST(ParameterBlock, PathsAreCutTo254Bytes) {
    const StyleField& path = Field("PathForeGround");
    struct Case {
        std::string live;
        std::string back;
    };
    // An area holds the length byte, at most 254 bytes of text and a zero. So 254 bytes pass
    // whole, 255 bytes lose the last one, and empty stays empty.
    const Case cases[] = {
        {std::string(254, 'a'), std::string(254, 'a')},
        {std::string(254, 'b') + "c", std::string(254, 'b')},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live.size());
        StyleParameters live = DefaultStyleParameters();
        ASSERT_TRUE(SetText(path, live, c.live));
        std::array<uint8_t, kParameterBlockSize> block;
        // The 0x55 fill shows which bytes the copy writes: the zero after the text and the area's
        // last byte, 655, must both come out zero.
        block.fill(0x55);
        CopyLiveToBlock(live, block);
        EXPECT_EQ(block[400], c.back.size());
        EXPECT_EQ(block[400 + 1 + c.back.size()], 0);
        EXPECT_EQ(block[655], 0) << "the area ends inside its 256 bytes";
        // ForeGroundScale at 656 directly follows the area, so a path write that ran over would
        // change it.
        EXPECT_EQ(ReadBlockInteger(block, Field("ForeGroundScale")), live.ForeGroundScale);

        StyleParameters back = DefaultStyleParameters();
        CopyBlockToLive(block, back);
        EXPECT_EQ(GetText(path, back), c.back);
    }
    // Descriptor text longer than the area is cut the same way.
    std::array<uint8_t, kParameterBlockSize> block{};
    // 300 bytes written straight into the block are cut to 254, and they read back that way.
    WriteBlockText(block, path, std::string(300, 'x'));
    EXPECT_EQ(ReadBlockText(block, path), std::string(254, 'x'));

    // A short path from the block replaces a longer live one completely.
    StyleParameters live = DefaultStyleParameters();
    SetText(path, live, std::string(200, 'L'));
    WriteBlockText(block, path, "/s.png");
    CopyBlockToLive(block, live);
    EXPECT_EQ(GetText(path, live), "/s.png");
    // Byte 100 held an L from the 200-byte path; the copy must clear the live buffer past the new
    // terminator.
    EXPECT_EQ(live.PathForeGround[100], 0);

    // A length byte of 255, which no writer makes, still stays inside the area and the buffer.
    block[400] = 255;
    // 255 bytes of text fill bytes 401 to 655, taking the area's last byte, so no zero is left in
    // the block; the 256-byte live buffer still holds them with its own terminator.
    std::memset(&block[401], 'z', 255);
    CopyBlockToLive(block, live);
    EXPECT_EQ(GetText(path, live), std::string(255, 'z'));
}

}  // namespace
