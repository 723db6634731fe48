#include <new>

#include "filter/descriptor.h"
#include "filter/host_progress.h"
#include "filter/module_dialogs.h"
#include "filter/render_driver.h"
#include "filter/selectors.h"

namespace {

constexpr PiFixed kFullRate = 0x10000;

// Asks for the whole width and every plane; the strips' rows are set by the driver.
void RequestWholeWidth(FilterRecord& record) {
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = static_cast<int16_t>(record.planes - 1);
    for (PiRect* rect : {&record.inRect, &record.outRect, &record.maskRect}) {
        rect->left = record.filterRect.left;
        rect->right = record.filterRect.right;
    }
    record.inputRate = kFullRate;
    record.maskRate = kFullRate;
}

// The editor's way to the host's pixels during a run.
class RecordEditorHost : public EditorHost {
  public:
    RecordEditorHost(Application& app, FilterRecord& record, int rows)
        : app_(app), record_(record), rows_(rows) {}
    bool ReadImage() override { return ReadHostImage(app_, record_, rows_) == kPiNoError; }
    bool WriteImage() override {
        error = WriteHostImage(app_, record_, rows_);
        return error == kPiNoError;
    }
    PiError error = kPiNoError;

  private:
    Application& app_;
    FilterRecord& record_;
    int rows_;
};

// The run itself once the module is open: with the dialog, the editor renders and writes the result and
// its style becomes the block's; without it, the style from the block, pixels in, render, pixels out.
// Returns the host's error when the result could not be handed back.
PiError Run(Application& app, FilterRecord& record, ParameterBlock block) {
    if (block[kBlockShowDialog]) {
        block[kBlockShowDialog] = 0;
        RecordEditorHost host(app, record, RowsPerStrip(block));
        switch (RunModuleEditor(app, host)) {
            case EditorResult::Ok:
                CopyLiveToBlock(app.style, block);
                return host.error;
            case EditorResult::Cancelled:
                return kPiErrUserCanceled;
            case EditorResult::Unavailable:
                // No window can be shown here (no display, or a build without the editor): the block's
                // style is applied as a run without the dialog would apply it.
                break;
        }
    }

    if (record.progressProc) record.progressProc(0, 0);
    CopyBlockToLive(block, app.style);
    const int rows = RowsPerStrip(block);
    // A strip the host cannot deliver ends the reading; what was read is still rendered.
    ReadHostImage(app, record, rows);
    if (app.objectBox.Empty()) return kPiNoError;  // nothing to shade, nothing to write
    HostProgress progress(record.progressProc);
    if (RenderImage(app, *app.colour, *app.mask, nullptr, record.progressProc ? &progress : nullptr,
                    nullptr) != 1)
        return kPiErrUserCanceled;
    return WriteHostImage(app, record, rows);
}

}  // namespace

void DoStart(CallGlobals& globals, Application& app) {
    FilterRecord& record = *globals.filter;
    if (!EnsureParameterBlock(globals)) return;
    try {
        LockedBlock locked(&record);
        if (!locked) {
            *globals.result = kPiErrMemoryFull;
            return;
        }
        ParameterBlock block = locked.Block();
        const bool capable = record.advanceState && record.displayPixels && block[kBlockHostRefused] == 0;
        block[kBlockHostCapable] = capable ? 1 : 0;
        if (!capable) {
            *globals.result = kPiErrUserCanceled;
            return;
        }
        // Only RGB layers are filtered; fewer planes than the three colours cannot be read.
        if (record.planes < 3) {
            *globals.result = kPiErrBadParameters;
            return;
        }
        if (PiError error = ReadDescriptorIntoBlock(&record, block); error != kPiNoError)
            *globals.result = error;
        if (*globals.result != kPiNoError) return;

        RequestWholeWidth(record);
        RunHost host{{record.filterRect.left, record.filterRect.top, record.filterRect.right,
                      record.filterRect.bottom},
                     record.platformData ? record.platformData->parentWindow : nullptr};
        if (app.Open(&globals, host) == 1) {
            if (PiError error = Run(app, record, block); error != kPiNoError) *globals.result = error;
        } else if (int64_t w = 0, h = 0; RunSize(host.filterRect, w, h)) {
            // An empty rectangle ends the run quietly; any other refusal was reported to the user.
            *globals.result = kPiErrUserCanceled;
        }
    } catch (int code) {
        app.ReportFailure(code);
        *globals.result = kPiErrUserCanceled;
    } catch (const std::bad_alloc&) {
        app.ReportFailure(kFailureOutOfMemory);
        *globals.result = kPiErrUserCanceled;
    } catch (...) {
        app.ReportFailure(kFailureStart);
        *globals.result = kPiErrUserCanceled;
    }
    app.Close();
    record.inRect = record.outRect = record.maskRect = PiRect{};
}
