// The host's side of filter runs over one picture in memory: the FilterRecord, the strips that
// advanceState delivers, the handle procedures, the descriptor suite and the progress procedure.
// The module writes its result into the same pixels it reads (each pixel is read before it is written).
#pragma once

#include <cstdint>
#include <string>

#include "filter/plugin_api.h"
#include "host/host_descriptor.h"
#include "host/host_handles.h"
#include "host/host_picture.h"

class HostSession {
  public:
    explicit HostSession(PiEntryPoint entryPoint);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The picture to filter; the filter rectangle is the whole picture. Not owned.
    void SetPicture(HostPicture* picture);
    // Attaches a descriptor with `items` (replacing any attached one) and sets the play information.
    bool SetDescriptor(const DescriptorItems& items, int16_t playInfo);
    // The items of the attached descriptor (after Finish: the ones the module wrote).
    bool Descriptor(DescriptorItems& items) const;

    // Calls the module with one selector and returns its result.
    int16_t Call(int16_t selector);
    // Prepare, Start and, after a successful Start, Finish: the first non-zero result, or 0.
    int16_t Run();

    FilterRecord& Record() { return record_; }
    intptr_t DataSlot() const { return data_; }
    PiDescriptorParameters& DescriptorParameters() { return descriptorParameters_; }
    // What the host offers; tests take parts away.
    void OfferHandles(bool offer) { record_.handleProcs = offer ? HostHandleProcs() : nullptr; }
    void OfferDescriptors(bool offer) {
        record_.descriptorParameters = offer ? &descriptorParameters_ : nullptr;
    }
    // advanceState fails with `error` on its calls `first` to `last` (counting from 1).
    void FailAdvance(int first, int last, PiError error) {
        failFirst_ = first;
        failLast_ = last;
        failError_ = error;
    }
    int AdvanceCalls() const { return advanceCalls_; }

  private:
    static PiError AdvanceState();
    static PiError DisplayPixels(const PiPixelMap*, const PiRect*, int32_t, int32_t, void*);
    PiError Deliver();

    PiEntryPoint entryPoint_;
    FilterRecord record_{};
    PiDescriptorParameters descriptorParameters_{};
    PiPlatformData platformData_{};
    intptr_t data_ = 0;
    HostPicture* picture_ = nullptr;
    int advanceCalls_ = 0;
    int failFirst_ = 0;
    int failLast_ = -1;
    PiError failError_ = kPiNoError;
};

// What a run's non-zero result means, for a one-line message: "the filter failed (result -30100)".
std::string RunResultText(int16_t result);
