// A host program that names itself "Adobe Premiere" in its version record: the module refuses to run
// under it, without a word. A process identifies its host once, so this is a program of its own.
#include <gtest/gtest.h>

#include "filter/host_identity.h"
#include "filter/parameter_block.h"
#include "host/host_handles.h"
#include "host/host_session.h"
#include "platform/ui_services.h"

extern "C" void ENTRYPOINT(int16_t selector, FilterRecord* filterRecord, intptr_t* data, int16_t* result);

extern "C" __attribute__((visibility("default"))) const PiHostVersion PluginHostVersion = {
    sizeof(PiHostVersion), "Adobe Premiere", 6, 5, 0, 1, 0, 1,
};

namespace {

TEST(PremiereHost, StartIsRefusedSilently) {
    ASSERT_TRUE(HostIs(kHostPremiere));
    platform::ScriptedUi ui;
    platform::ScopedUi scope(&ui);
    HostPicture picture;
    picture.width = picture.height = 8;
    picture.pixels.assign(8 * 8 * 3, 90);
    const std::vector<uint8_t> original = picture.pixels;
    HostSession session(ENTRYPOINT);
    session.SetPicture(&picture);
    EXPECT_EQ(session.Call(kPiSelectorPrepare), 0);
    EXPECT_EQ(session.Call(kPiSelectorStart), kPiErrUserCanceled);
    ConstParameterBlock block(HostHandleData(session.Record().parameters), kParameterBlockSize);
    EXPECT_EQ(block[kBlockHostRefused], 1);
    EXPECT_EQ(block[kBlockHostCapable], 0);
    EXPECT_EQ(session.AdvanceCalls(), 0);
    EXPECT_EQ(picture.pixels, original);
    EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
