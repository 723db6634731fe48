// The drop-down boxes of the three palettes. The palette (the library's PaletteList or ImagePalette)
// keeps the list; the box shows it, hands the user's choice and the right-click menu's commands to it,
// and, for the image palettes, draws every item as its thumbnail.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "library/image_palette.h"
#include "library/palette_list.h"

namespace editor {

class PaletteBox : public QComboBox {
  public:
    // `palette` is not owned; an ImagePalette is drawn with its thumbnails.
    PaletteBox(PaletteList& palette, QWidget* parent = nullptr);

    // Shows the palette's items and choice again.
    void Sync();
    // The thumbnail side that fits this box's width (the list less its frame and a scroll bar).
    int ThumbSizeForWidth() const;
    // A text palette's items show a picture beside their text: `picture` gives it for an item's path (a
    // null image for none). With `make` false it gives only pictures it has at hand; the others are
    // asked for one at a time with pauses between them, so that the box is usable at once.
    using ItemPicture = std::function<QImage(const std::string& path, bool make)>;
    void SetItemPictures(ItemPicture picture);
    // Items still waiting for their picture.
    int PicturesMissing() const;
    // No pictures are made while paused (the document renders); they go on afterwards.
    void PausePictures(bool pause);
    PaletteList& Palette() { return palette_; }

  protected:
    void contextMenuEvent(QContextMenuEvent*) override;
    void paintEvent(QPaintEvent*) override;

  private:
    ImagePalette* Images() const { return dynamic_cast<ImagePalette*>(&palette_); }

    PaletteList& palette_;
    bool syncing_ = false;
    // Gives the next item still without a picture its picture.
    void MakeNextPicture();

    ItemPicture picture_;
    QTimer pictureTimer_;
    std::vector<bool> pictureTried_;  // per item: asked for its picture with `make` already
    bool picturesPaused_ = false;
};

// Paints item i of an image palette into `rect`: its thumbnail stretched, the none or invalid text on it,
// and a frame in the active-caption colour when it is chosen.
void PaintImageItem(class QPainter& painter, ImagePalette& palette, int i, const QRect& rect, bool chosen,
                    const QWidget* w);

}  // namespace editor
