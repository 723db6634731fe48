// File-type filters written as "Description|pattern;pattern|...||" (the string table's form) turned into
// the name filters of Qt's file dialogs ("Description (pattern pattern)").
#pragma once

#include <QStringList>

namespace editor {

QStringList QtNameFilters(const char* filter);

}  // namespace editor
