#include "editor/preview_pane.h"

#include <gtest/gtest.h>

#include <QTest>

#include "editor/dialog_probe.h"
#include "engine/utilities.h"
#include "filter/render_driver.h"
#include "platform/ui_services.h"
#include "testdata/disc_run.h"

namespace editor {
namespace {

// A source whose pixel (x, y) (bottom-up row y) encodes its row in green and its column in red.
void MakeSource(IMAGE& colour, IMAGE& mask, int w, int h) {
    colour.Create(w, h, 24);
    mask.Create(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = colour.Pixel(y, x);
            p[0] = 0;
            p[1] = uint8_t(y);
            p[2] = uint8_t(x);
            mask.Pixel(y, x)[0] = 255;
        }
}

struct PaneFixture : testing::Test {
    DialogProbe dialog;
    PreviewPane* pane = new PreviewPane(&dialog);
    IMAGE colour, mask;

    void Open(int w, int h) {
        dialog.resize(420, 320);
        pane->setGeometry(10, 10, 404, 304);  // a frame of 400 x 300
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        MakeSource(colour, mask, w, h);
        pane->SetSource(&colour, &mask, true);
    }

    // A "render" into the present target: every pixel white, column x with the coverage coverage(x).
    template <class Coverage>
    void RenderWhite(Coverage coverage) {
        IMAGE& c = pane->TargetColour();
        IMAGE& m = pane->TargetMask();
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                uint8_t* p = c.Pixel(y, x);
                p[0] = p[1] = p[2] = 255;
                m.Pixel(y, x)[0] = uint8_t(coverage(x));
            }
    }
};

TEST_F(PaneFixture, WholeImageFitsTheSourcesAspectCentred) {
    Open(1000, 500);
    EXPECT_TRUE(pane->Ready());
    EXPECT_EQ(pane->FitRect(), QRect(2, 52, 400, 200));
    EXPECT_EQ(pane->fitColor.Width(), 400);
    EXPECT_EQ(pane->fitOriginal.Height(), 200);
    // The window starts on the source's centre.
    EXPECT_EQ(pane->Window().x0, 500 - 200);
    EXPECT_EQ(pane->Window().y0, 250 - 150);
}

TEST_F(PaneFixture, ASmallSourceShowsCentredAtFullSizeAndCannotBeDragged) {
    Open(100, 80);
    pane->SetMode(true);
    EXPECT_EQ(pane->ActualRect(), QRect(2 + 150, 2 + 110, 100, 80));
    const Rect before = pane->Window();
    EXPECT_EQ(before.x0, 0);
    EXPECT_EQ(before.x1, 100);
    const QPoint inside = pane->FitRect().center();
    QTest::mousePress(pane, Qt::LeftButton, {}, inside);
    QTest::mouseMove(pane, inside + QPoint(20, 20));
    QTest::mouseRelease(pane, Qt::LeftButton, {}, inside + QPoint(20, 20));
    EXPECT_EQ(pane->Window().x0, before.x0);
    EXPECT_EQ(pane->Window().y0, before.y0);
    // The borders around the picture are the shadow colour.
    const QImage shot = pane->grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20).rgb(), pane->palette().color(QPalette::Dark).rgb());
}

TEST_F(PaneFixture, DraggingDownShowsRowsFurtherUpAndReleasingAsksForAPreview) {
    Open(1000, 800);
    pane->SetMode(true);
    DialogProbe::Flush();
    dialog.received.clear();
    const Rect before = pane->Window();
    const QPoint start = pane->FitRect().center();
    QTest::mousePress(pane, Qt::LeftButton, {}, start);
    QTest::mouseMove(pane, start + QPoint(-30, 40));
    EXPECT_EQ(pane->Window().y0, before.y0 + 40);  // bottom-up: higher rows
    EXPECT_EQ(pane->Window().x0, before.x0 + 30);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, start + QPoint(-30, 40));
    DialogProbe::Flush();
    ASSERT_EQ(dialog.received.size(), 1u);
    EXPECT_EQ(dialog.received[0].message, kMessagePreviewRequest);
    // The picture's top edge stops the window.
    for (int drag = 0; drag < 2; ++drag) {
        QTest::mousePress(pane, Qt::LeftButton, {}, start);
        QTest::mouseMove(pane, start + QPoint(0, 140));
        QTest::mouseRelease(pane, Qt::LeftButton, {}, start + QPoint(0, 140));
    }
    EXPECT_EQ(pane->Window().y1, 800);
    EXPECT_EQ(pane->Window().Height(), 300);
}

TEST_F(PaneFixture, AClickInTheWholeImageZoomsOnThatPointKeptInsideThePicture) {
    Open(1000, 800);
    const QRect fit = pane->FitRect();
    // Near the right edge, half-way up.
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(fit.right() - 1, fit.center().y()));
    EXPECT_TRUE(pane->ActualSize());
    EXPECT_EQ(pane->Window().x1, 1000);
    EXPECT_EQ(pane->Window().x0, 600);
    const int row = 800 - (fit.center().y() - fit.top()) * 800 / fit.height() - 1;
    EXPECT_EQ(pane->Window().y0, row - 150);
    // Outside the fitted picture nothing happens.
    pane->SetMode(false);
    const Rect before = pane->Window();
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(pane->ActualSize());
    EXPECT_EQ(pane->Window().x0, before.x0);
}

TEST_F(PaneFixture, CompositeShowsFullCoverageAsRenderedAndNoneAsTheBackground) {
    Open(40, 30);
    pane->BeginDrawing();
    IMAGE& c = pane->TargetColour();
    IMAGE& m = pane->TargetMask();
    // Coverage 255 in column 0, 0 in column 1, 51 in the rest.
    RenderWhite([](int x) { return x == 0 ? 255 : x == 1 ? 0 : 51; });
    IMAGE& background = pane->fitOriginal;
    const uint8_t b1 = background.Pixel(5, 1)[2], b2 = background.Pixel(5, 2)[2];
    pane->Composite(false);
    EXPECT_EQ(c.Pixel(5, 0)[2], 255);
    EXPECT_EQ(c.Pixel(5, 1)[2], b1);
    EXPECT_EQ(c.Pixel(5, 2)[2], 255 + (b2 - 255) * 204 / 255);
    // Over the checkerboard the uncovered pixel takes the square's grey.
    pane->BeginDrawing();
    for (int y = 0; y < c.Height(); ++y) {
        c.Pixel(y, 1)[0] = 0;
        m.Pixel(y, 1)[0] = 0;
    }
    pane->Composite(true);
    EXPECT_EQ(c.Pixel(0, 1)[0], 200);
    EXPECT_EQ(c.Pixel(8, 1)[0], 255);
}

TEST_F(PaneFixture, ALayersOwnTransparencyShowsTheWriteBackOverTheCheckerboard) {
    Open(40, 30);
    pane->SetTransparentLayer(true, false);
    // Column 0 of the source is transparent (hiding red), the rest opaque; the "render" paints white.
    for (IMAGE* m : {&pane->fitOriginalMask}) {
        for (int y = 0; y < m->Height(); ++y)
            for (int x = 0; x < m->Width(); ++x)
                m->Pixel(y, x)[0] = x < 10 ? 0 : 255;
    }
    for (int y = 0; y < pane->fitOriginal.Height(); ++y)
        pane->fitOriginal.Pixel(y, 0)[2] = 255;
    pane->BeginDrawing();
    IMAGE& c = pane->TargetColour();
    RenderWhite([](int x) { return x == 0 ? 0 : x == 1 ? 128 : 255; });
    pane->EndDrawing();
    // Outside the object and transparent: the checkerboard, never the hidden red.
    EXPECT_EQ(c.Pixel(0, 0)[2], 200);
    EXPECT_EQ(c.Pixel(0, 0)[0], 200);
    // Half covered on a transparent pixel: the rendered white at coverage 128 over the checkerboard.
    EXPECT_EQ(c.Pixel(0, 1)[0], 255 + (200 - 255) * 127 / 255);
    // Covered and opaque: the rendered colour.
    EXPECT_EQ(c.Pixel(0, 20)[0], 255);
}

TEST_F(PaneFixture, ASelectionOnALayerWithTransparencyShowsTheLayersTransparentPartsAsSuch) {
    Open(40, 30);
    // Left of column 10 the layer is transparent (its hidden colour black), the rest opaque grey; the
    // selection is the right half.
    IMAGE alpha;
    alpha.Create(40, 30, 8);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = colour.Pixel(y, x);
            p[0] = p[1] = p[2] = x < 10 ? 0 : 90;
            alpha.Pixel(y, x)[0] = x < 10 ? 0 : 255;
            mask.Pixel(y, x)[0] = x < 20 ? 0 : 255;
        }
    pane->SetSource(&colour, &mask, true, &alpha);
    pane->SetTransparentLayer(true, false);
    pane->SetMode(true);  // actual size: the target's pixels are the source's
    pane->BeginDrawing();
    IMAGE& c = pane->TargetColour();
    RenderWhite([](int x) { return x < 20 ? 0 : 255; });  // the object is the selection
    pane->EndDrawing();
    EXPECT_EQ(c.Pixel(0, 0)[1], 200) << "the checkerboard, not the colour the transparent layer hides";
    EXPECT_EQ(c.Pixel(0, 15)[1], 90) << "the layer's own opaque colour";
    EXPECT_EQ(c.Pixel(0, 25)[1], 255) << "the rendered object";
}

// The whole-image preview of a 1200 x 900 picture in a 400 x 300 frame is rendered from the picture
// reduced to a third. Reduced by picking every third pixel, the disc's outline came out in steps, and
// the relief, the rim and the shadow made from it were ragged where the result is smooth; the object's
// last column fell outside the reduced work rectangle. The preview's coverage must be the result's
// coverage made smaller.
TEST_F(PaneFixture, TheWholeImagePreviewIsTheResultMadeSmaller) {
    platform::ScriptedUi quiet;
    platform::ScopedUi scope(&quiet);
    Application app{SHEENOVA_BIN_DIR};
    int globals = 0;
    ASSERT_EQ(app.Open(&globals, RunHost{{0, 0, 1200, 900}, nullptr}), 1);
    PaintDisc(app);
    app.style = DefaultStyleParameters();
    app.style.ShadowEnableMain = app.style.ShadowEnableSub = 0;
    dialog.resize(420, 320);
    pane->setGeometry(10, 10, 404, 304);
    dialog.show();
    pane->SetSource(app.colour.get(), app.mask.get(), true);
    ASSERT_EQ(pane->FitRect().size(), QSize(400, 300));
    pane->BeginDrawing();
    ASSERT_EQ(RenderImage(app, pane->TargetColour(), pane->TargetMask(), nullptr, nullptr, nullptr), 1);

    ASSERT_EQ(RenderImage(app, *app.colour, *app.mask, nullptr, nullptr, nullptr), 1);
    IMAGE result;
    result.Create(400, 300, 8);
    ASSERT_EQ(Reduce(result, *app.mask), 1);
    int worst = 0, rim = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const int shown = pane->fitMask.Pixel(y, x)[0], wanted = result.Pixel(y, x)[0];
            worst = std::max(worst, std::abs(shown - wanted));
            rim += shown > 0 && shown < 255;
        }
    EXPECT_LE(worst, 8) << "the preview's coverage against the result's, reduced";
    EXPECT_GT(rim, 300) << "the outline is soft, as the reduced result's is";
}

}  // namespace
}  // namespace editor
