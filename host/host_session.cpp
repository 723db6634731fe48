/*
 * Runs a module's entry point against one in-memory picture. Call publishes the session in a
 * file-level pointer so that the context-free advanceState callback can reach Deliver. Deliver
 * checks the rectangles the module requests and points the record's input, output and mask at the
 * picture's own rows. The constructor wires the record to the host's handle and descriptor
 * procedures. SetPicture must come before any advanceState, or Deliver refuses.
 */
#include "host/host_session.h"

#include "host/host_handles.h"

namespace {

// The callbacks carry no context: the session whose call is running.
HostSession* current = nullptr;

// 2^30 bytes, the space offered to the module in maxSpace.
constexpr int64_t kDefaultMaxSpace = int64_t(1) << 30;
constexpr PiFixed kFullRate = 0x10000;

// Also rejects inverted rectangles; an empty one (left equal to right) passes.
bool Inside(const PiRect& r, const PiRect& bounds) {
    return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right &&
           r.bottom <= bounds.bottom && r.left <= r.right && r.top <= r.bottom;
}

bool Empty(const PiRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

HostSession::HostSession(PiEntryPoint entryPoint) : entryPoint_(entryPoint) {
    record_.recordSize = sizeof(FilterRecord);
    record_.maxSpace = kDefaultMaxSpace;
    record_.advanceState = AdvanceState;
    record_.displayPixels = DisplayPixels;
    record_.handleProcs = HostHandleProcs();
    record_.platformData = &platformData_;
    descriptorParameters_.version = kPiDescriptorParametersVersion;
    descriptorParameters_.playInfo = kPiPlaySilent;
    descriptorParameters_.recordInfo = kPiRecordDialogOptional;
    descriptorParameters_.readProcs = HostReadDescriptorProcs();
    descriptorParameters_.writeProcs = HostWriteDescriptorProcs();
    record_.descriptorParameters = &descriptorParameters_;
}

HostSession::~HostSession() {
    DisposeHostHandle(descriptorParameters_.descriptor);
    // Blocks the module made without the host's procedures are the module's own.
    if (!record_.handleProcs) return;
    DisposeHostHandle(record_.parameters);
    DisposeHostHandle(reinterpret_cast<PiHandle>(data_));
}

void HostSession::SetPicture(HostPicture* picture) {
    picture_ = picture;
    record_.filterRect = {0, 0, picture->width, picture->height};
    record_.planes = static_cast<int16_t>(picture->planes);
    record_.inTransparencyMask = picture->transparency ? 1 : 0;
    record_.haveMask = picture->selection.empty() ? 0 : 1;
}

bool HostSession::SetDescriptor(const DescriptorItems& items, int16_t playInfo) {
    // The new descriptor is made before the old one is disposed, so a failure leaves the attached
    // descriptor and its play information unchanged.
    PiDescriptor descriptor = MakeDescriptor(items);
    if (!descriptor) return false;
    DisposeHostHandle(descriptorParameters_.descriptor);
    descriptorParameters_.descriptor = descriptor;
    descriptorParameters_.playInfo = playInfo;
    return true;
}

bool HostSession::Descriptor(DescriptorItems& items) const {
    return DescriptorContents(descriptorParameters_.descriptor, items);
}

int16_t HostSession::Call(int16_t selector) {
    int16_t result = 0;
    // Saving and restoring the previous session keeps a nested call from leaving current pointing
    // at a finished session.
    HostSession* previous = current;
    current = this;
    entryPoint_(selector, &record_, &data_, &result);
    current = previous;
    return result;
}

int16_t HostSession::Run() {
    if (int16_t result = Call(kPiSelectorPrepare); result != 0) return result;
    if (int16_t result = Call(kPiSelectorStart); result != 0) return result;
    return Call(kPiSelectorFinish);
}

PiError HostSession::AdvanceState() {
    return current ? current->Deliver() : kPiErrBadParameters;
}

PiError HostSession::DisplayPixels(const PiPixelMap*, const PiRect*, int32_t, int32_t, void*) {
    return kPiNoError;  // nothing to show on
}

PiError HostSession::Deliver() {
    // Counted before every check, so the failure window set by FailAdvance numbers each call; the
    // defaults 0 to -1 match none.
    ++advanceCalls_;
    if (advanceCalls_ >= failFirst_ && advanceCalls_ <= failLast_) return failError_;
    FilterRecord& r = record_;
    if (!picture_) return kPiErrBadParameters;
    const bool mask = r.haveMask != 0;
    if (!Inside(r.inRect, r.filterRect) || !Inside(r.outRect, r.filterRect) ||
        (mask && !Inside(r.maskRect, r.filterRect)))
        return kPiErrBadParameters;
    // The pixels stay where they are: only requests for every plane at full size can be served.
    if (r.inLoPlane != 0 || r.inHiPlane != r.planes - 1 || r.outLoPlane != 0 ||
        r.outHiPlane != r.planes - 1 || r.inputRate != kFullRate || (mask && r.maskRate != kFullRate))
        return kPiErrBadParameters;

    // Example: a picture 100 wide with 4 planes and inRect starting at (10, 2) gives offset 2 ×
    // 400 + 10 × 4 = 840 and row bytes 400. The row bytes are the whole picture's, so the module
    // steps over pixels outside its rectangle.
    r.inData = Empty(r.inRect) ? nullptr : picture_->Pixel(r.inRect.left, r.inRect.top);
    r.inRowBytes = picture_->RowBytes();
    r.outData = Empty(r.outRect) ? nullptr : picture_->Pixel(r.outRect.left, r.outRect.top);
    r.outRowBytes = picture_->RowBytes();
    if (mask && !Empty(r.maskRect)) {
        // The selection has one byte per pixel, so its rows are width bytes long.
        r.maskData = picture_->selection.data() + int64_t(r.maskRect.top) * picture_->width + r.maskRect.left;
        r.maskRowBytes = picture_->width;
    } else {
        r.maskData = nullptr;
        r.maskRowBytes = 0;
    }
    return kPiNoError;
}

std::string RunResultText(int16_t result) {
    const std::string code = " (result " + std::to_string(result) + ")";
    // Any other code gets the generic text; the number is appended in every case.
    if (result == kPiErrMemoryFull) return "the filter ran out of memory" + code;
    if (result == kPiErrUserCanceled) return "the filter did not finish the run" + code;
    return "the filter failed" + code;
}
