/*
 * Shows a PaletteList in a combo box and keeps the box in step with it: Sync rebuilds every item
 * from the palette, and the user's choice and the right-click menu's commands go to the palette
 * before Sync runs again. For an image palette, ImageItemDelegate and PaintImageItem draw each
 * list row and the closed field as thumbnails. For a text palette given an ItemPicture, Sync sets
 * only the pictures at hand, then a single-shot timer asks for one missing picture per timeout
 * through MakeNextPicture. pictureTried_ marks the items already asked, so no item is asked twice
 * between two Syncs.
 */
#include "editor/palette_box.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "editor/image_draw.h"
#include "editor/system_colours.h"

namespace editor {

namespace {

// Draws every row of the open list through PaintImageItem as a square of the palette's thumbnail
// side.
class ImageItemDelegate : public QStyledItemDelegate {
  public:
    ImageItemDelegate(ImagePalette& palette, int side, QObject* parent)
        : QStyledItemDelegate(parent), palette_(palette), side_(side) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool chosen = option.state & QStyle::State_Selected;
        // The delegate's parent is the PaletteBox, so the frame colour of a chosen row comes from
        // that widget.
        PaintImageItem(*painter, palette_, index.row(), option.rect, chosen,
                       qobject_cast<QWidget*>(parent()));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Each row is a side_ by side_ square whatever its text, so the list is a column of
        // thumbnails.
        return QSize(side_, side_);
    }

  private:
    ImagePalette& palette_;
    int side_;
};

// The open list of a palette with pictures beside its texts: larger pictures than the closed field's,
// so that styles can be told apart.
class PictureItemDelegate : public QStyledItemDelegate {
  public:
    PictureItemDelegate(int side, QObject* parent) : QStyledItemDelegate(parent), side_(side) {}
    // Keeps the text's width but makes each row at least side_ + 4 pixels tall, e.g. side_ 36 and
    // text height 18 give a row 40 tall, so the picture is not clipped.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize text = QStyledItemDelegate::sizeHint(option, index);
        return QSize(text.width(), std::max(text.height(), side_ + 4));
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Replaces the size the combo box's icon size would give, so the open list shows its
        // pictures at side_.
        option->decorationSize = QSize(side_, side_);
    }

  private:
    int side_;
};

// The pause in milliseconds between two pictures made with `make` true.
constexpr int kPicturePauseMs = 40;

// The picture as it is, the chosen item's too (not tinted with the selection's colour).
QIcon PictureIcon(const QImage& picture) {
    const QPixmap pixmap = QPixmap::fromImage(picture);
    QIcon icon;
    // The same pixmap for both modes, so the view does not derive a tinted one for the chosen row.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

}  // namespace

void PaintImageItem(QPainter& painter, ImagePalette& palette, int i, const QRect& rect, bool chosen,
                    const QWidget* w) {
    // An item with no thumbnail gets only its caption or frame.
    if (IMAGE* thumbnail = palette.GetThumbnail(i)) Draw(painter, *thumbnail, rect);
    const int state = palette.State(i);
    // Only the none and missing states get a caption over the thumbnail: black for none, white for
    // missing.
    if (state == kItemNone || state == kItemMissing) {
        painter.setPen(state == kItemNone ? Qt::black : Qt::white);
        const QString text =
            QString::fromStdString(state == kItemNone ? palette.NoneText() : palette.InvalidText());
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    if (chosen) {
        painter.setPen(ActiveCaption(w));
        painter.setBrush(Qt::NoBrush);
        // The one-pixel outline is drawn one pixel smaller, so its right and bottom edges fall
        // inside rect.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

PaletteBox::PaletteBox(PaletteList& palette, QWidget* parent) : QComboBox(parent), palette_(palette) {
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // One picture at a time with a pause between them, so that previews and input come first.
    pictureTimer_.setSingleShot(true);
    pictureTimer_.setInterval(kPicturePauseMs);
    connect(&pictureTimer_, &QTimer::timeout, this, [this] { MakeNextPicture(); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Activations are ignored while Sync is rebuilding the items.
        if (syncing_) return;
        palette_.UserSelect(index);
        // Sync runs after UserSelect, so the box shows the list and choice as the palette left
        // them.
        Sync();
    });
}

int PaletteBox::ThumbSizeForWidth() const {
    const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // For example, width 200, frame 1 and scroll bar 16 give 182; the side is never below 8.
    return std::max(8, width() - 2 * edge - bar);
}

void PaletteBox::SetItemPictures(ItemPicture picture) {
    picture_ = std::move(picture);
    // As tall as the closed field's text allows, so that the box keeps its height; twice that in the list.
    const int frame = style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth, nullptr, this);
    // For example, height 24 and frame 2 give 24 - 4 - 2 = 18: icons of 18 in the closed field and
    // pictures of 36 in the list.
    const int side = std::max(8, height() - 2 * frame - 2);
    setIconSize(QSize(side, side));
    view()->setItemDelegate(new PictureItemDelegate(2 * side, this));
}

void PaletteBox::Sync() {
    syncing_ = true;
    ImagePalette* images = Images();
    // The thumbnail delegate is installed once; the dynamic_cast keeps later Syncs from installing
    // another.
    if (images && !dynamic_cast<ImageItemDelegate*>(view()->itemDelegate()))
        view()->setItemDelegate(new ImageItemDelegate(*images, images->ThumbSize(), this));
    clear();
    for (int i = 0; i < palette_.Count(); ++i) {
        addItem(QString::fromStdString(palette_.ListText(i)));
        if (picture_)
            if (const QImage picture = picture_(palette_.GetPath(i), false); !picture.isNull())
                setItemIcon(i, PictureIcon(picture));
        // The tooltip of every item is its file.
        setItemData(i, QString::fromStdString(palette_.GetPath(i)), Qt::ToolTipRole);
    }
    setCurrentIndex(palette_.Current());
    setToolTip(QString::fromStdString(palette_.GetPath(palette_.Current())));
    syncing_ = false;
    // Reset after the items are rebuilt, so its size matches count() and every item still without
    // a picture is asked again with `make` true.
    pictureTried_.assign(std::size_t(count()), false);
    if (picture_ && PicturesMissing() > 0) pictureTimer_.start();
    // The closed field's thumbnail is drawn by paintEvent rather than from the item text, so it is
    // repainted here.
    update();
}

int PaletteBox::PicturesMissing() const {
    int missing = 0;
    for (int i = 0; i < count(); ++i)
        if (itemIcon(i).isNull() && !pictureTried_[std::size_t(i)]) ++missing;
    return missing;
}

void PaletteBox::PausePictures(bool pause) {
    picturesPaused_ = pause;
    // While paused, MakeNextPicture returns without restarting the timer, so lifting the pause has
    // to restart the chain.
    if (!pause && picture_ && PicturesMissing() > 0) pictureTimer_.start();
}

void PaletteBox::MakeNextPicture() {
    // Returns without restarting the timer; PausePictures(false) starts it again.
    if (picturesPaused_) return;
    for (int i = 0; i < count(); ++i) {
        if (!itemIcon(i).isNull() || pictureTried_[std::size_t(i)]) continue;
        // Marked before asking, so an item whose picture comes back null is not asked again.
        pictureTried_[std::size_t(i)] = true;
        if (const QImage picture = picture_(palette_.GetPath(i), true); !picture.isNull())
            setItemIcon(i, PictureIcon(picture));
        // One picture per timeout, so input and previews get the time between them.
        break;
    }
    if (PicturesMissing() > 0) pictureTimer_.start();
}

void PaletteBox::contextMenuEvent(QContextMenuEvent* e) {
    // A palette whose MenuId is 0 gets no context menu.
    if (palette_.MenuId() == 0) return;
    QMenu menu(this);
    struct Entry {
        const char* caption;
        int command;
    };
    // The entry with no caption puts a separator between the four ordering commands and Clear.
    const Entry entries[] = {{"Top", kCommandTop},       {"Up", kCommandUp}, {"Down", kCommandDown},
                             {"Bottom", kCommandBottom}, {nullptr, 0},       {"Clear", kCommandClear}};
    for (const Entry& entry : entries) {
        if (!entry.caption) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(entry.caption));
        action->setData(entry.command);
        // Each command is enabled or greyed by the palette for its present state.
        action->setEnabled(palette_.CommandEnabled(entry.command));
    }
    // exec returns null when the menu is dismissed, and then nothing runs.
    if (QAction* chosen = menu.exec(e->globalPos())) {
        palette_.RunCommand(chosen->data().toInt());
        Sync();
    }
}

void PaletteBox::paintEvent(QPaintEvent* e) {
    ImagePalette* images = Images();
    if (!images) {
        QComboBox::paintEvent(e);
        return;
    }
    // The closed field shows the chosen item's thumbnail.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text is cleared, so the style draws only the frame and the arrow, and the thumbnail goes
    // on top.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int side = std::min(field.width(), field.height());
    // A square at the left of the edit field, centred vertically: a 100 x 20 field gives a 20 x 20
    // square at its left edge.
    const QRect square(field.left(), field.top() + (field.height() - side) / 2, side, side);
    // No thumbnail is drawn when nothing is chosen, and the closed field never gets the chosen
    // frame.
    if (palette_.Current() >= 0) PaintImageItem(painter, *images, palette_.Current(), square, false, this);
}

}  // namespace editor
