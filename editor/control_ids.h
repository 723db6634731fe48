// Control ids: every widget of a dialog carries the number its template gives it, a dialog finds its
// controls by that number, and a control's tooltip is the string of the same id.
#pragma once

#include <QWidget>

namespace editor {

void SetControlId(QWidget* control, int id);
// The control's id, 0 when it has none.
int ControlId(const QWidget* control);
// The control with `id` among the dialog's descendants, or nullptr.
QWidget* FindControl(const QWidget* dialog, int id);
// Sets the tooltip to the string whose id equals the control's id, when the string table has one.
void SetTooltipFromId(QWidget* control);

}  // namespace editor
