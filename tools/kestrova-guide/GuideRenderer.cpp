#include "tools/kestrova-guide/GuideRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

constexpr int ResolutionDpi = 300;
constexpr int BodyPointSize = 10;

QPageLayout guidePageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Millimeter);
}

std::unique_ptr<QTextDocument> guideDocument(const QString &markdown)
{
    auto document = std::make_unique<QTextDocument>();
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setStyleHint(QFont::SansSerif);
    body.setPointSize(BodyPointSize);
    document->setDefaultFont(body);
    document->setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    return document;
}

} // namespace

bool GuideRenderer::renderFile(const QString &markdownPath, const QString &pdfPath, QString *error)
{
    QFile input(markdownPath);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(markdownPath, input.errorString());
        return false;
    }
    const QString markdown = QString::fromUtf8(input.readAll());
    if (markdown.trimmed().isEmpty()) {
        *error = QStringLiteral("%1 is empty").arg(markdownPath);
        return false;
    }
    const std::unique_ptr<QTextDocument> document = guideDocument(markdown);

    // Written beside the target first, so a failed run never leaves half a guide behind.
    const QString partPath = pdfPath + QStringLiteral(".part");
    {
        QPdfWriter writer(partPath);
        writer.setResolution(ResolutionDpi);
        writer.setPageLayout(guidePageLayout());
        // The first heading names the document in the reader's title bar.
        writer.setTitle(document->begin().text());
        writer.setCreator(QStringLiteral("Kestrova"));
        document->print(&writer);
    }
    if (QFileInfo(partPath).size() == 0) {
        QFile::remove(partPath);
        *error = QStringLiteral("cannot write %1").arg(pdfPath);
        return false;
    }
    QFile::remove(pdfPath);
    if (!QFile::rename(partPath, pdfPath)) {
        QFile::remove(partPath);
        *error = QStringLiteral("cannot write %1").arg(pdfPath);
        return false;
    }
    return true;
}
