/*
 * Converts a pipe-separated list of description and pattern pairs into Qt file-dialog name
 * filters.
 */
#include "editor/file_filters.h"

namespace editor {

QStringList QtNameFilters(const char* filter) {
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // An empty description, such as the field after the trailing "||", ends the list, and any
        // fields after it are ignored.
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns);
    }
    return filters;
}

}  // namespace editor
