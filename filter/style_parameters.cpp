/*
 * Builds the default style record from the field table: text fields empty, every other field at
 * its table default.
 */
#include "filter/style_parameters.h"

#include "filter/style_fields.h"

StyleParameters DefaultStyleParameters() {
    StyleParameters style;
    for (const StyleField& field : kStyleFields) {
        if (field.IsText())
            SetText(field, style, "");
        else
            SetInteger(field, style, field.defaultValue);
    }
    return style;
}
