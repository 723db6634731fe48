// The entry point driven the way a host drives it, with the host program's own side of the interface.
#include <gtest/gtest.h>

#include <new>

#include <cstring>
#include <string>
#include <vector>

#include "filter/host_identity.h"
#include "filter/host_memory.h"
#include "filter/parameter_block.h"
#include "filter/style_fields.h"
#include "host/host_handles.h"
#include "host/host_session.h"
#include "host/style_descriptor.h"
#include "platform/ui_services.h"

// The module's exported entry point; each session below calls it as a host would.
extern "C" void ENTRYPOINT(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result);

namespace {

// A picture with a transparency plane: an opaque square of (200, 100, 50) inside, alpha 0 around it.
HostPicture SquarePicture(int size, int margin) {
    HostPicture p;
    p.width = p.height = size;
    p.planes = 4;
    p.transparency = true;
    // Four bytes a pixel, all zero, so the margin is black with alpha 0.
    p.pixels.assign(std::size_t(size) * size * 4, 0);
    for (int y = margin; y < size - margin; ++y)
        for (int x = margin; x < size - margin; ++x) {
            uint8_t* px = p.Pixel(x, y);
            // For SquarePicture(16, 4) the opaque square spans x and y from 4 to 11, which is 8 by
            // 8 pixels.
            px[0] = 200, px[1] = 100, px[2] = 50, px[3] = 255;
        }
    return p;
}

// Builds integer items by field name; FindFieldByName is dereferenced, so each name must belong to
// a style field.
DescriptorItems Items(std::initializer_list<std::pair<const char*, int32_t>> values) {
    DescriptorItems items;
    for (auto [name, value] : values)
        items.push_back(DescriptorItem::Integer(FindFieldByName(name)->code, value));
    return items;
}

// Gives the first item carrying the named field's code, or null when the descriptor lacks that
// key.
const DescriptorItem* FindItem(const DescriptorItems& items, const char* name) {
    for (const DescriptorItem& item : items)
        if (item.key == FindFieldByName(name)->code) return &item;
    return nullptr;
}

class EntryPoint : public testing::Test {
  protected:
    // Reads the block straight from the host's handle without locking it; the expectation flags a
    // block shorter than the layout.
    ParameterBlock Block() {
        PiHandle handle = session.Record().parameters;
        EXPECT_GE(HostHandleSize(handle), int64_t(kParameterBlockSize));
        return ParameterBlock(HostHandleData(handle), kParameterBlockSize);
    }
    int32_t BlockValue(const char* name) { return ReadBlockInteger(Block(), *FindFieldByName(name)); }

    // Declared before scope and session, because members are built in order and destroyed in
    // reverse: the scripted UI is installed before the session exists and stays installed until
    // the session is gone.
    platform::ScriptedUi ui;
    platform::ScopedUi scope{&ui};
    HostSession session{ENTRYPOINT};
};

TEST_F(EntryPoint, PrepareSizesStripsFromTheStoredRowCount) {
    struct Case {
        const char* what;
        int width, height;
        int64_t maxSpace;
        int16_t storedRows;  // 0: the block as a first run leaves it
        int16_t rows;        // stored after Prepare: it never decreases
        int64_t maxSpaceAfter;
    };
    // Three planes: a row costs (2 * 3 + 1) * width bytes.
    const Case cases[] = {
        {"grows by ten while below a tenth of maxSpace", 100, 50, 147000, 0, 21, 21 * 700},
        {"a short rectangle cuts the overshoot back for this run only", 100, 5, 1 << 30, 0, 11, 5 * 700},
        {"rows already past a tenth add nothing", 200, 100, 1000, 21, 21, 21 * 1400},
        {"rows past the height are cut to it for this run only", 200, 8, 1000, 21, 21, 8 * 1400},
    };
    // Worked from the expectations, at 700 bytes a row for width 100: a tenth of 147000 is 14700,
    // which 21 rows reach exactly, so the count grows 1, 11, 21 and stops. With height 5 the count
    // still reaches 11, but maxSpace is set from the 5 rows only. At width 200 a row costs 1400
    // bytes, so the stored 21 rows stay and give 29400, or 11200 when the height of 8 cuts them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a session of its own, so no case sees a block another case left behind.
        HostSession s(ENTRYPOINT);
        HostPicture picture;
        picture.width = c.width;
        picture.height = c.height;
        s.SetPicture(&picture);
        if (c.storedRows) {
            // The Parameters call creates the block; its stored row count is then overwritten in
            // place.
            ASSERT_EQ(s.Call(kPiSelectorParameters), 0);
            SetRowsPerStrip(ParameterBlock(HostHandleData(s.Record().parameters), kParameterBlockSize),
                            c.storedRows);
        }
        s.Record().maxSpace = c.maxSpace;
        ASSERT_EQ(s.Call(kPiSelectorPrepare), 0);
        EXPECT_EQ(RowsPerStrip(ParameterBlock(HostHandleData(s.Record().parameters), kParameterBlockSize)),
                  c.rows);
        EXPECT_EQ(s.Record().maxSpace, c.maxSpaceAfter);
        EXPECT_EQ(s.Record().bufferSpace, 0);
    }
}

TEST_F(EntryPoint, SecondRunStartsFromTheFirstRunsRows) {
    HostPicture small, large;
    small.width = 100, small.height = 50;
    large.width = 200, large.height = 1000;
    session.SetPicture(&small);
    session.Record().maxSpace = 147000;
    ASSERT_EQ(session.Call(kPiSelectorPrepare), 0);
    ASSERT_EQ(RowsPerStrip(Block()), 21);
    // A wider picture and less memory: from 1 the search would stop at 11 rows, from 21 it adds nothing.
    session.SetPicture(&large);
    session.Record().maxSpace = 140000;
    ASSERT_EQ(session.Call(kPiSelectorPrepare), 0);
    EXPECT_EQ(RowsPerStrip(Block()), 21);
    // maxSpace follows the kept 21 rows at 1400 bytes, giving 29400, which is above the 14000 that
    // a tenth of the new maxSpace would allow.
    EXPECT_EQ(session.Record().maxSpace, 21 * 1400);
}

TEST(HostIdentity, FirstMatchingEntryInTableOrder) {
    struct Case {
        const char* name;
        const char* signature;  // "" = no host
    };
    // The expectations show a name matched as a prefix of a table entry, without regard to case.
    // "Photos" and "PHOTOSHP" match, while "Photoshop", longer than its entry, and "Adobe
    // Photoshp", with a word in front, match nothing.
    const Case cases[] = {
        {"Photoshp", "8BIM"},
        {"PHOTOSHP", "8BIM"},
        {"Photos", "8BIM"},
        {"Photo", "Mprn"},  // "PhotoPnt" comes first in the table
        {"PhotoPnt", "Mprn"},
        {"Adobe Photoshp", ""},
        {"Photoshop", ""},
        {"PM6", "ALD6"},
        {"pm65", "AD65"},
        {"Adobe Premiere", "PrMr"},
        {"Adobe Premiere Pro", ""},
        {"DeBabelizer", "BABL"},
        {"", "Cdrw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string s = c.signature;
        // PI_CODE packs the four characters in order; an empty signature stands for 0 and is never
        // indexed.
        const uint32_t expected = s.empty() ? 0 : PI_CODE(s[0], s[1], s[2], s[3]);
        EXPECT_EQ(MatchHostName(c.name), expected);
    }
    EXPECT_EQ(MatchHostName(std::string(256, 'P')), 0u) << "names past 255 characters match nothing";

    // A version record without a name names no host, although "" is the start of every entry.
    const PiHostVersion unnamed = {sizeof(PiHostVersion), "", 1, 2, 3, 1, 0, 1};
    // The version numbers are kept although the signature is not: 1, 2 and 3 combine to 123.
    const HostIdentity identity = IdentifyHost(&unnamed);
    EXPECT_EQ(identity.signature, 0u);
    EXPECT_EQ(identity.major * 100 + identity.minor * 10 + identity.fix, 123);
    EXPECT_EQ(IdentifyHost(nullptr).signature, 0u);
}

TEST(HostIdentity, Families) {
    const uint32_t art3 = PI_CODE('A', 'R', 'T', '3'), art5 = PI_CODE('A', 'R', 'T', '5');
    const uint32_t ald5 = PI_CODE('A', 'L', 'D', '5'), ad65 = PI_CODE('A', 'D', '6', '5');
    const uint32_t shop = PI_CODE('8', 'B', 'I', 'M'), paint = PI_CODE('M', 'p', 'r', 'n');
    // The expectations tie the ART3 and ART5 codes together, ALD5 with AD65, and each code to
    // itself. ART5 and ALD5, and 8BIM and Mprn, fall in different families.
    EXPECT_TRUE(SameHostFamily(art3, art5));
    EXPECT_TRUE(SameHostFamily(ald5, ad65));
    EXPECT_TRUE(SameHostFamily(shop, shop));
    EXPECT_FALSE(SameHostFamily(art5, ald5));
    EXPECT_FALSE(SameHostFamily(shop, paint));
    EXPECT_FALSE(HostIs(shop)) << "this test program exports no version record";
}

// A handler with an address of its own for the test to compare against; throwing bad_alloc is
// something a new-handler may do.
void HostNewHandler() {
    throw std::bad_alloc();
}

TEST_F(EntryPoint, TheHostsNewHandlerIsBackAfterEveryCall) {
    // Checked with a real handler and then with null, since each call must leave either one as it
    // found it.
    const std::new_handler before = std::set_new_handler(HostNewHandler);
    EXPECT_EQ(session.Call(kPiSelectorParameters), 0);
    EXPECT_EQ(std::get_new_handler(), HostNewHandler);
    std::set_new_handler(nullptr);
    EXPECT_EQ(session.Call(kPiSelectorParameters), 0);
    EXPECT_EQ(std::get_new_handler(), nullptr);
    std::set_new_handler(before);
}

TEST_F(EntryPoint, UnknownSelectorAnswersBadParametersAndLeavesTheBlock) {
    ASSERT_EQ(session.Call(kPiSelectorParameters), 0);
    // A copy, since Block() points into the live handle that the call could change.
    const std::vector<uint8_t> before(Block().begin(), Block().end());
    // 6 is no selector Dispatch handles, so it falls to the default answer.
    EXPECT_EQ(session.Call(6), kPiErrBadParameters);
    EXPECT_EQ(std::vector<uint8_t>(Block().begin(), Block().end()), before);
}

TEST_F(EntryPoint, HostWithoutDisplayPixelsIsRefusedSilently) {
    HostPicture picture = SquarePicture(16, 4);
    const std::vector<uint8_t> original = picture.pixels;
    session.SetPicture(&picture);
    // Without the display procedure the host is refused: the run cancels, leaves the capability
    // flag at 0, draws nothing and shows no message.
    session.Record().displayPixels = nullptr;
    EXPECT_EQ(session.Run(), kPiErrUserCanceled);
    EXPECT_EQ(Block()[kBlockHostCapable], 0);
    EXPECT_EQ(picture.pixels, original);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(EntryPoint, PartialDescriptorChangesOnlyItsKeysAndFinishWritesAllKeys) {
    HostPicture picture = SquarePicture(24, 4);
    session.SetPicture(&picture);
    ASSERT_EQ(session.Call(kPiSelectorParameters), 0);
    // Defaults go into the block first, so the keys the descriptor lacks have known values to
    // keep, such as Length 100 and ColorR 255.
    CopyLiveToBlock(DefaultStyleParameters(), Block());
    // kPiPlaySilent leaves the show-dialog flag at 0 when the descriptor is read.
    ASSERT_TRUE(session.SetDescriptor(Items({{"Height", 500}, {"ShadowEnableMain", 0}}), kPiPlaySilent));
    ASSERT_EQ(session.Run(), 0);

    EXPECT_EQ(BlockValue("Height"), 500) << "stored unchanged although the slider stops at 100";
    EXPECT_EQ(BlockValue("ShadowEnableMain"), 0);
    EXPECT_EQ(BlockValue("Length"), 100);
    EXPECT_EQ(BlockValue("ColorR"), 255);
    EXPECT_EQ(Block()[kBlockShowDialog], 0);

    DescriptorItems written;
    ASSERT_TRUE(session.Descriptor(written));
    // Finish writes the keys in ScriptKeys order, so the items are compared by index.
    ASSERT_EQ(written.size(), std::size_t(kScriptKeyCount));
    for (int i = 0; i < kScriptKeyCount; ++i) {
        const StyleField& field = *ScriptKeys()[i];
        SCOPED_TRACE(field.name);
        EXPECT_EQ(written[i].key, field.code);
        EXPECT_EQ(written[i].type, field.IsText() ? kPiTypeText : kPiTypeInteger)
            << "booleans go as integers";
    }
    EXPECT_EQ(FindItem(written, "Height")->AsInteger(), 500);
    EXPECT_EQ(session.DescriptorParameters().recordInfo, kPiRecordDialogOptional);
}

TEST_F(EntryPoint, WithoutHostHandlesTheDescriptorStillCarriesTheNumbers) {
    // Texts travel in host handles, so only they are left out when the host offers none.
    HostPicture picture = SquarePicture(16, 4);
    session.SetPicture(&picture);
    // With no handle procedures no text handle can be made, so the two text keys are left out of
    // the written descriptor.
    session.OfferHandles(false);
    ASSERT_TRUE(session.SetDescriptor(Items({{"Height", 42}}), kPiPlaySilent));
    // Kept so the test can dispose of it after the run; the module disposes of the old descriptor
    // only through host handle procedures.
    const PiDescriptor replayed = session.DescriptorParameters().descriptor;
    ASSERT_EQ(session.Run(), 0);
    DescriptorItems written;
    ASSERT_TRUE(session.Descriptor(written));
    // Without handle procedures the module could not dispose of the replayed descriptor: the host does.
    ASSERT_NE(session.DescriptorParameters().descriptor, replayed);
    DisposeHostHandle(replayed);
    EXPECT_EQ(written.size(), std::size_t(kScriptKeyCount - 2));
    EXPECT_EQ(FindItem(written, "Height")->AsInteger(), 42);
    // The module's own blocks outlive the run; the host cannot free them, so the test does.
    DisposeHandle(&session.Record(), session.Record().parameters);
    DisposeHandle(&session.Record(), reinterpret_cast<PiHandle>(session.DataSlot()));
    session.Record().parameters = nullptr;
}

PiHandle RefuseParameterBlock(int64_t size) {
    // Fails only requests of exactly the parameter block's size, and serves every other size from
    // the host's own handles.
    return size == int64_t(kParameterBlockSize) ? nullptr : NewHostHandle(size);
}

TEST_F(EntryPoint, WithoutItsParameterBlockACallOnlyReportsMemory) {
    PiHandleProcs procs = *HostHandleProcs();
    procs.newHandle = RefuseParameterBlock;
    session.Record().handleProcs = &procs;
    // On this first call EnsureParameterBlock fails, so the entry point returns the memory failure
    // before dispatching, and selector 6 never gets its bad-parameters answer.
    EXPECT_EQ(session.Call(6), kPiErrMemoryFull);
    // Restored before procs, a local, goes out of scope.
    session.Record().handleProcs = HostHandleProcs();
}

TEST_F(EntryPoint, TextKeysAreCutTo254Bytes) {
    HostPicture picture = SquarePicture(16, 4);
    session.SetPicture(&picture);
    // Paths of files that do not exist: the render goes on without the images.
    const std::string exact = "/" + std::string(253, 'e');
    const std::string tooLong = "/" + std::string(299, 't');
    DescriptorItems items = {DescriptorItem::Text(FindFieldByName("PathTexture")->code, tooLong),
                             DescriptorItem::Text(FindFieldByName("PathForeGround")->code, exact)};
    ASSERT_TRUE(session.SetDescriptor(items, kPiPlaySilent));
    ASSERT_EQ(session.Run(), 0);
    DescriptorItems written;
    ASSERT_TRUE(session.Descriptor(written));
    EXPECT_EQ(FindItem(written, "PathTexture")->payload, tooLong.substr(0, 254));
    EXPECT_EQ(FindItem(written, "PathForeGround")->payload, exact);
}

TEST_F(EntryPoint, WithoutDescriptorsTheLastStyleIsAppliedAgain) {
    HostPicture first = SquarePicture(24, 4), second = SquarePicture(24, 4);
    StyleParameters style = DefaultStyleParameters();
    style.ColorG = 200;
    style.Height = 30;
    session.SetPicture(&first);
    ASSERT_TRUE(session.SetDescriptor(StyleDescriptor(style), kPiPlaySilent));
    ASSERT_EQ(session.Run(), 0);

    // With the suite withdrawn nothing is read, so the block keeps the first run's style. The two
    // pictures start equal, so equal results show that this style was applied again.
    session.OfferDescriptors(false);
    session.SetPicture(&second);
    ASSERT_EQ(session.Run(), 0);
    EXPECT_EQ(second.pixels, first.pixels);
}

TEST_F(EntryPoint, ContinueOnlyTracesUntilTheTraceIsCancelled) {
    // The Cancel answers the first trace message; the expectations show that the second Continue
    // shows none.
    ui.QueueAnswer(platform::Answer::Cancel);
    EXPECT_EQ(session.Call(kPiSelectorContinue), 0);
    EXPECT_EQ(session.Call(kPiSelectorContinue), 0);
    // Diagnostics are switched back on for the tests that follow.
    platform::SetDiagnosticsOn(true);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].caption, "Debug");
    EXPECT_EQ(ui.shown[0].text, "DoContinue");
}

TEST_F(EntryPoint, PlayInformationDisplayStillRunsWithoutTheDialog) {
    HostPicture picture = SquarePicture(24, 4);
    const std::vector<uint8_t> original = picture.pixels;
    session.SetPicture(&picture);
    // kPiPlayDisplay sets the show-dialog flag when the descriptor is read.
    ASSERT_TRUE(session.SetDescriptor(Items({{"Height", 50}}), kPiPlayDisplay));
    ASSERT_EQ(session.Run(), 0);
    EXPECT_EQ(Block()[kBlockShowDialog], 0) << "cleared as the dialog clears it";
    EXPECT_NE(picture.pixels, original) << "the block's style was applied";
}

// Collects what the module reports through the host's progress procedure.
std::vector<std::pair<int, int>> progressSeen;
// A plain function fits the host's progress procedure, which carries no state, so the reports go
// to a global.
void RecordProgress(int32_t done, int32_t total) {
    progressSeen.emplace_back(done, total);
}

TEST_F(EntryPoint, ReportsTheEnginesProgressToTheHost) {
    HostPicture picture = SquarePicture(32, 6);
    session.SetPicture(&picture);
    session.Record().progressProc = RecordProgress;
    // Cleared because the global outlives each test.
    progressSeen.clear();
    ASSERT_EQ(session.Run(), 0);
    ASSERT_GE(progressSeen.size(), 3u);
    EXPECT_EQ(progressSeen.front(), std::make_pair(0, 0));
    EXPECT_EQ(progressSeen.back(), std::make_pair(100, 100));
    // Starts at 2, so the order is checked from the second report on and the opening (0, 0) is
    // left out.
    for (std::size_t i = 2; i < progressSeen.size(); ++i)
        EXPECT_LE(progressSeen[i - 1].first, progressSeen[i].first);
}

TEST_F(EntryPoint, SelectionIsPreferredOverTransparencyAndEraseOutClearsOutside) {
    // An opaque layer; the selection covers only the square in the middle.
    HostPicture picture = SquarePicture(32, 0);
    picture.selection.assign(32 * 32, 0);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            picture.selection[y * 32 + x] = 255;
    // Copied before the run, for the second session that keeps the outside.
    HostPicture kept = picture;
    const DescriptorItems style = Items({{"ShadowEnableMain", 0}, {"ShadowEnableSub", 0}, {"EraseOut", 1}});

    session.SetPicture(&picture);
    ASSERT_TRUE(session.SetDescriptor(style, kPiPlaySilent));
    ASSERT_EQ(session.Run(), 0);
    EXPECT_EQ(picture.Pixel(2, 2)[3], 0) << "outside the selection: erased";
    EXPECT_EQ(picture.Pixel(16, 16)[3], 255);
    // Only the three colour bytes are compared; alpha stays 255.
    EXPECT_NE(std::memcmp(picture.Pixel(16, 16), kept.Pixel(16, 16), 3), 0) << "inside: shaded";

    HostSession again(ENTRYPOINT);
    DescriptorItems keep = style;
    // EraseOut is the last item, so replacing it turns erasing off.
    keep.back() = DescriptorItem::Integer(FindFieldByName("EraseOut")->code, 0);
    again.SetPicture(&kept);
    ASSERT_TRUE(again.SetDescriptor(keep, kPiPlaySilent));
    ASSERT_EQ(again.Run(), 0);
    // Compared with a fresh picture, since kept itself was rendered.
    EXPECT_EQ(std::memcmp(kept.Pixel(2, 2), SquarePicture(32, 0).Pixel(2, 2), 4), 0) << "outside: untouched";
}

TEST_F(EntryPoint, EmptyObjectChangesNothing) {
    HostPicture picture = SquarePicture(16, 0);
    // A selection of all zeros leaves no object; the expectations show nothing changed and no
    // message shown.
    picture.selection.assign(16 * 16, 0);
    const std::vector<uint8_t> original = picture.pixels;
    session.SetPicture(&picture);
    ASSERT_TRUE(session.SetDescriptor(Items({{"EraseOut", 1}}), kPiPlaySilent));
    EXPECT_EQ(session.Run(), 0);
    EXPECT_EQ(picture.pixels, original);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(EntryPoint, HostFailingToTakeTheResultIsNotReportedAsSuccess) {
    HostPicture picture = SquarePicture(20, 4);
    session.SetPicture(&picture);
    session.Record().maxSpace = 10;  // one row a strip: 20 strips in, then 20 out
    const PiError ioError = -36;
    // By the expectations, the 21st advance fails; it is the first after the 20 that read rows,
    // and the run stops there with that error.
    session.FailAdvance(21, 1000, ioError);
    EXPECT_EQ(session.Run(), ioError);
    EXPECT_EQ(session.AdvanceCalls(), 21);
}

// Blue "text" with soft edges on a transparent layer, melted by Base: the object is the layer's own
// transparency, so the melted band fades into transparency; none of its pixels keeps the text's blue.
// Under a selection the same layer keeps its transparency where the melt reached.
TEST_F(EntryPoint, AMeltedEdgeOfATransparencyObjectFadesToTransparency) {
    // All pixels share one colour. Alpha is 255 inside x 10..29, y 14..25, 128 on the one-pixel
    // ring around that area, and 0 elsewhere.
    auto bluetext = [] {
        HostPicture p = SquarePicture(40, 0);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                uint8_t* px = p.Pixel(x, y);
                const bool inside = x >= 10 && x < 30 && y >= 14 && y < 26;
                const bool edge = !inside && x >= 9 && x <= 30 && y >= 13 && y <= 26;
                px[0] = 30, px[1] = 60, px[2] = 200;
                px[3] = inside ? 255 : edge ? 128 : 0;
            }
        return p;
    };
    const DescriptorItems style = Items({{"Base", 40}, {"ShadowEnableMain", 0}, {"ShadowEnableSub", 0}});
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selection" : "transparency");
        HostPicture picture = bluetext();
        const HostPicture original = picture;
        if (selected) {
            picture.selection.resize(std::size_t(40) * 40);
            // The selection copies the alpha plane, so it covers the same shape as the
            // transparency.
            for (std::size_t i = 0; i < picture.selection.size(); ++i)
                picture.selection[i] = original.pixels[i * 4 + 3];
        }
        HostSession run(ENTRYPOINT);
        run.SetPicture(&picture);
        ASSERT_TRUE(run.SetDescriptor(style, kPiPlaySilent));
        ASSERT_EQ(run.Run(), 0);
        int lowered = 0, keptBlue = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint8_t* in = original.Pixel(x, y);
                const uint8_t* out = picture.Pixel(x, y);
                // Only pixels that were visible before the run are counted.
                if (in[3] == 0) continue;
                if (out[3] < in[3]) ++lowered;
                if (out[3] != 0 && std::memcmp(out, in, 3) == 0) ++keptBlue;
            }
        if (selected) {
            EXPECT_EQ(lowered, 0) << "a selection never lowers the layer's transparency";
        } else {
            EXPECT_GT(lowered, 0) << "the melted band fades";
            EXPECT_EQ(keptBlue, 0) << "no visible pixel keeps the text's own colour";
            // (9, 20) lies on the ring, where alpha was 128.
            EXPECT_LT(picture.Pixel(9, 20)[3], 128) << "the half-covered edge fades";
        }
    }
}

TEST_F(EntryPoint, HostFailingWhileDeliveringRendersWhatWasRead) {
    HostPicture picture = SquarePicture(20, 0);
    const HostPicture original = picture;
    session.SetPicture(&picture);
    session.Record().maxSpace = 10;    // one row a strip
    session.FailAdvance(11, 11, -36);  // rows 0..9 arrive, then reading stops; writing works
    ASSERT_TRUE(session.SetDescriptor(Items({{"Light2", 100}, {"ShadowEnableMain", 0}}), kPiPlaySilent));
    // Unlike a failure while delivering, this one is not reported: the rows that were read are
    // rendered and the run ends with 0.
    EXPECT_EQ(session.Run(), 0);
    EXPECT_NE(std::memcmp(picture.Pixel(10, 5), original.Pixel(10, 5), 4), 0) << "a row that was read";
    EXPECT_EQ(std::memcmp(picture.Pixel(10, 15), original.Pixel(10, 15), 4), 0) << "a row that never came";
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(EntryPoint, ARunThatCannotOpenIsReportedAndNotSuccess) {
    // Rows this wide cannot be held by the colour buffer: the open fails as out of memory.
    HostPicture picture;
    picture.width = 800000000;
    picture.height = 1;
    session.SetPicture(&picture);
    // The open fails before any row is requested, so no advance call is made and the memory
    // message is the only one shown.
    EXPECT_EQ(session.Run(), kPiErrUserCanceled);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Could not finish the action because of lack of memory");
    EXPECT_EQ(session.AdvanceCalls(), 0);
}

TEST_F(EntryPoint, EmptyFilterRectangleEndsQuietly) {
    HostPicture picture;
    session.SetPicture(&picture);
    // With the picture left at its defaults the rectangle is empty; the run ends with 0, shows
    // nothing and leaves inRect zeroed.
    EXPECT_EQ(session.Run(), 0);
    EXPECT_TRUE(ui.shown.empty());
    const PiRect zero{};
    EXPECT_EQ(std::memcmp(&session.Record().inRect, &zero, sizeof zero), 0);
}

}  // namespace
