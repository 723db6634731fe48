#include "editor/palette_box.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "editor/image_draw.h"
#include "editor/system_colours.h"

namespace editor {

namespace {

class ImageItemDelegate : public QStyledItemDelegate {
  public:
    ImageItemDelegate(ImagePalette& palette, int side, QObject* parent)
        : QStyledItemDelegate(parent), palette_(palette), side_(side) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool chosen = option.state & QStyle::State_Selected;
        PaintImageItem(*painter, palette_, index.row(), option.rect, chosen,
                       qobject_cast<QWidget*>(parent()));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(side_, side_);
    }

  private:
    ImagePalette& palette_;
    int side_;
};

}  // namespace

void PaintImageItem(QPainter& painter, ImagePalette& palette, int i, const QRect& rect, bool chosen,
                    const QWidget* w) {
    if (IMAGE* thumbnail = palette.GetThumbnail(i)) Draw(painter, *thumbnail, rect);
    const int state = palette.State(i);
    if (state == kItemNone || state == kItemMissing) {
        painter.setPen(state == kItemNone ? Qt::black : Qt::white);
        const QString text =
            QString::fromStdString(state == kItemNone ? palette.NoneText() : palette.InvalidText());
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    if (chosen) {
        painter.setPen(ActiveCaption(w));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

PaletteBox::PaletteBox(PaletteList& palette, QWidget* parent) : QComboBox(parent), palette_(palette) {
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (syncing_) return;
        palette_.UserSelect(index);
        Sync();
    });
}

int PaletteBox::ThumbSizeForWidth() const {
    const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max(8, width() - 2 * edge - bar);
}

void PaletteBox::Sync() {
    syncing_ = true;
    ImagePalette* images = Images();
    if (images && !dynamic_cast<ImageItemDelegate*>(view()->itemDelegate()))
        view()->setItemDelegate(new ImageItemDelegate(*images, images->ThumbSize(), this));
    clear();
    for (int i = 0; i < palette_.Count(); ++i) {
        addItem(QString::fromStdString(palette_.ListText(i)));
        // The tooltip of every item is its file.
        setItemData(i, QString::fromStdString(palette_.GetPath(i)), Qt::ToolTipRole);
    }
    setCurrentIndex(palette_.Current());
    setToolTip(QString::fromStdString(palette_.GetPath(palette_.Current())));
    syncing_ = false;
    update();
}

void PaletteBox::contextMenuEvent(QContextMenuEvent* e) {
    if (palette_.MenuId() == 0) return;
    QMenu menu(this);
    struct Entry {
        const char* caption;
        int command;
    };
    const Entry entries[] = {{"Top", kCommandTop},       {"Up", kCommandUp}, {"Down", kCommandDown},
                             {"Bottom", kCommandBottom}, {nullptr, 0},       {"Clear", kCommandClear}};
    for (const Entry& entry : entries) {
        if (!entry.caption) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(entry.caption));
        action->setData(entry.command);
        action->setEnabled(palette_.CommandEnabled(entry.command));
    }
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
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int side = std::min(field.width(), field.height());
    const QRect square(field.left(), field.top() + (field.height() - side) / 2, side, side);
    if (palette_.Current() >= 0) PaintImageItem(painter, *images, palette_.Current(), square, false, this);
}

}  // namespace editor
