/*
 * Stores each control's id as a Qt dynamic property, finds controls by it among a dialog's
 * descendants, and takes tooltips from the string table by the same id.
 */
#include "editor/control_ids.h"

#include <QVariant>

#include "filter/strings.h"

namespace editor {

namespace {
constexpr const char* kIdProperty = "controlId";
}

void SetControlId(QWidget* control, int id) {
    control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control) {
    // A null control, or one never given an id, reads as 0.
    return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* FindControl(const QWidget* dialog, int id) {
    // Id 0 means no id, so it never matches.
    if (!dialog || id == 0) return nullptr;
    // The first match in findChildren order wins.
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (ControlId(child) == id) return child;
    return nullptr;
}

void SetTooltipFromId(QWidget* control) {
    const char* text = FilterString(ControlId(control));
    // An empty string leaves the tooltip unchanged.
    if (*text) control->setToolTip(QString::fromUtf8(text));
}

}  // namespace editor
