#pragma once

#include <QString>

// Lays a Markdown text out as a printed document: A4 pages with margins, a
// plain sans-serif face and page numbers. Used at build time to make the
// operators' guide that is installed beside the program.
class GuideRenderer {
public:
    // Writes the PDF; on failure returns false and sets *error to the reason.
    static bool renderFile(const QString &markdownPath, const QString &pdfPath, QString *error);
};
