/*
 * Lets the operator choose a format, a file and a picture size, and hands them with the chart to
 * ChartExport::exportChart. The format list drives the rest: each change of row runs
 * onFormatChanged(), which switches the size fields on or off, changes the note and adjusts the
 * extension in the file field. The Export button reaches accept(), which settles the final name,
 * asks before replacing a file and closes the dialog once exportNow() has succeeded. Format and
 * folder of the last successful export live in file-level variables, so every later dialog in the
 * same run starts with them.
 */
#include "charts/windows/ExportDialog.h"

#include "charts/plot/ChartView.h"
#include "config/MessageSeam.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <qcustomplot.h>

namespace {

constexpr int LargestSide = 20000;

// What the operator chose last, offered again next time.
ExportFormat lastFormat = ExportFormat::Png;
// Empty until an export has succeeded in this run of the program.
QString lastFolder;

// The remembered folder is tested again each time, since it may have been deleted or its drive
// removed since the last export. Then the documents folder is tried, and the home folder when the
// system names none.
QString startFolder()
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// Builds the filter text QFileDialog expects: the name "Picture" with the extensions "aa" and "bb"
// gives "Picture (*.aa *.bb)".
QString filterOf(const ExportFormatInfo &info)
{
    QStringList patterns;
    for (const QString &extension : info.extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("%1 (%2)").arg(info.name, patterns.join(QLatin1Char(' ')));
}

} // namespace

ExportDialog::ExportDialog(ChartView *chartView, const QString &suggestedName, QWidget *parent)
    : QDialog(parent), chart(chartView)
{
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(QStringLiteral("Export"));

    formatList = new QListWidget;
    formatList->setObjectName(QStringLiteral("formatList"));
    formatList->setMaximumWidth(170);
    formatList->setAccessibleName(QStringLiteral("Format"));
    for (const ExportFormatInfo &info : ChartExport::formats()) {
        auto *item = new QListWidgetItem(info.name, formatList);
        // The row carries the enum value as an int, so format() and setFormat() do not depend on
        // the order of the rows.
        item->setData(Qt::UserRole, int(info.format));
    }

    fileEdit = new QLineEdit;
    fileEdit->setObjectName(QStringLiteral("fileEdit"));
    fileEdit->setAccessibleName(QStringLiteral("File"));
    browseButton = new QPushButton(QStringLiteral("Browse..."));
    browseButton->setObjectName(QStringLiteral("browseButton"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fileEdit, 1);
    fileRow->addWidget(browseButton);

    widthSpin = new QSpinBox;
    widthSpin->setObjectName(QStringLiteral("widthSpin"));
    heightSpin = new QSpinBox;
    heightSpin->setObjectName(QStringLiteral("heightSpin"));
    widthSpin->setAccessibleName(QStringLiteral("Picture width"));
    heightSpin->setAccessibleName(QStringLiteral("Picture height"));
    for (QSpinBox *spin : {widthSpin, heightSpin}) {
        // The spin boxes clamp to this range, so pictureSize() has sides from 1 to 20000 whatever
        // is passed to setPictureSize().
        spin->setRange(1, LargestSide);
        spin->setSuffix(QStringLiteral(" px"));
    }
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(widthSpin);
    sizeRow->addWidget(new QLabel(QStringLiteral("x")));
    sizeRow->addWidget(heightSpin);
    sizeRow->addStretch();

    formatNote = new QLabel;
    formatNote->setObjectName(QStringLiteral("formatNote"));
    formatNote->setWordWrap(true);

    auto *form = new QFormLayout;
    auto *fileLabel = new QLabel(QStringLiteral("F&ile:"));
    fileLabel->setBuddy(fileEdit);
    form->addRow(fileLabel, fileRow);
    form->addRow(QStringLiteral("Picture size:"), sizeRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    exportButton = buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));

    auto *formatColumn = new QVBoxLayout;
    auto *formatLabel = new QLabel(QStringLiteral("&Format:"));
    formatLabel->setBuddy(formatList);
    formatColumn->addWidget(formatLabel);
    formatColumn->addWidget(formatList);
    auto *optionsColumn = new QVBoxLayout;
    optionsColumn->addLayout(form);
    optionsColumn->addWidget(formatNote);
    optionsColumn->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(formatColumn);
    columns->addLayout(optionsColumn, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &ExportDialog::browse);
    connect(formatList, &QListWidget::currentRowChanged, this, &ExportDialog::onFormatChanged);

    // The picture starts as large as the chart is on the screen.
    const QSize shown = chart->plot()->size();
    // QSize::isEmpty() is true when either side is zero or less, as with a plot that has no area
    // yet; the fixed size stands in for it.
    setPictureSize(shown.isEmpty() ? QSize(1024, 640) : shown);
    const QString name = suggestedName.isEmpty() ? QStringLiteral("Chart") : suggestedName;
    // The name goes in without an extension, and the setFormat() call after it adds one. In the
    // opposite order the field would be blank when the extension is applied, and the name would
    // stay bare.
    fileEdit->setText(QDir(startFolder()).filePath(name));
    setFormat(lastFormat);
    resize(620, 340);
}

ExportFormat ExportDialog::format() const
{
    const QListWidgetItem *item = formatList->currentItem();
    return item ? ExportFormat(item->data(Qt::UserRole).toInt()) : ExportFormat::Png;
}

// setCurrentRow() signals only when the row changes, so onFormatChanged() is also called directly
// to bring the fields in line when the wanted row is already current. Running it twice does no
// harm, because a name that has the right extension is left as it is. A format that is not in the
// list leaves the selection alone.
void ExportDialog::setFormat(ExportFormat wanted)
{
    for (int row = 0; row < formatList->count(); ++row)
        if (ExportFormat(formatList->item(row)->data(Qt::UserRole).toInt()) == wanted)
            formatList->setCurrentRow(row);
    onFormatChanged();
}

QString ExportDialog::filePath() const
{
    return fileEdit->text().trimmed();
}

void ExportDialog::setFilePath(const QString &path)
{
    fileEdit->setText(path);
}

QSize ExportDialog::pictureSize() const
{
    return QSize(widthSpin->value(), heightSpin->value());
}

void ExportDialog::setPictureSize(QSize size)
{
    widthSpin->setValue(size.width());
    heightSpin->setValue(size.height());
}

void ExportDialog::onFormatChanged()
{
    const ExportFormatInfo &info = ChartExport::info(format());
    widthSpin->setEnabled(info.isPicture);
    heightSpin->setEnabled(info.isPicture);
    formatNote->setText(info.isPicture ? QStringLiteral("A picture of the chart as it is displayed.")
                                       : QStringLiteral("The data of every series; Import reads it back."));
    // A blank field stays blank; otherwise it would turn into a name made of nothing but the
    // extension.
    if (!filePath().isEmpty())
        fileEdit->setText(withFormatExtension(filePath()));
}

QString ExportDialog::withFormatExtension(const QString &path) const
{
    // A name that carries one of the format's extensions stays; another format's
    // extension is replaced, and any other name gets the format's extension added.
    const ExportFormatInfo &info = ChartExport::info(format());
    const QFileInfo file(path);
    if (info.extensions.contains(file.suffix().toLower()))
        return path;
    // Only a suffix that belongs to some format is cut off, so a dot inside a plain name survives.
    // With "png" as the new extension, "plant.v2" becomes "plant.v2.png" if no format uses "v2",
    // while "plant.old" becomes "plant.png" if one uses "old".
    const bool knownSuffix = ChartExport::formatFromName(file.suffix()).has_value();
    const QString stem = knownSuffix ? file.completeBaseName() : file.fileName();
    return QDir(file.path()).filePath(stem + QLatin1Char('.') + info.extensions.first());
}

QString ExportDialog::chooseFile()
{
    const ExportFormatInfo &info = ChartExport::info(format());
    return QFileDialog::getSaveFileName(this, QStringLiteral("Export"), filePath(), filterOf(info));
}

// Cancelling the file dialog leaves both the field and the confirmed path as they were.
void ExportDialog::browse()
{
    const QString chosen = chooseFile();
    if (chosen.isEmpty())
        return;
    fileEdit->setText(chosen);
    onFormatChanged();
    confirmedPath = filePath();
}

bool ExportDialog::exportNow()
{
    const QString path = filePath();
    // A path that ends in a slash has text but no file name, so it is refused here along with the
    // blank field.
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty()) {
        MessageSeam::current().show(QStringLiteral("Error"), QStringLiteral("Choose the file to export to."));
        return false;
    }
    if (QFileInfo(path).isDir()) {
        MessageSeam::current().show(QStringLiteral("Error"), QStringLiteral("\"%1\" is a folder.").arg(path));
        return false;
    }
    // The dialog does not own the chart; the QPointer turns null if the chart is destroyed while
    // the dialog is open.
    if (!chart) {
        MessageSeam::current().show(QStringLiteral("Error"), QStringLiteral("The chart is no longer there."));
        return false;
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = ChartExport::exportChart(*chart, format(), path, pictureSize(), error);
    // The cursor is restored before the result is looked at, so the error message does not appear
    // under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!written) {
        MessageSeam::current().show(QStringLiteral("Error"), error);
        return false;
    }
    // Remembered after a successful write only; a failed or cancelled export does not change what
    // the next dialog offers.
    lastFormat = format();
    lastFolder = QFileInfo(path).absolutePath();
    return true;
}

void ExportDialog::accept()
{
    // The extension is settled first, so that the check for an existing file below looks at the
    // very name that will be written.
    if (!filePath().isEmpty())
        fileEdit->setText(withFormatExtension(filePath()));
    const QString path = filePath();
    // The path recorded by browse() is not asked about again. A folder passes this test without a
    // question because exportNow() reports it with its own message.
    if (path != confirmedPath && QFileInfo::exists(path) && !QFileInfo(path).isDir() &&
        !MessageSeam::current().ask(QStringLiteral("Warning"),
                                    QStringLiteral("The file \"%1\" exists. Replace it?").arg(path)))
        return;
    if (exportNow())
        QDialog::accept();
}

ExportDialog *ExportDialog::open(ChartView *chart, const QString &suggestedName, QWidget *parent)
{
    auto *dialog = new ExportDialog(chart, suggestedName, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The static open() of this class hides the one inherited from QDialog, hence the qualified
    // call. The returned pointer is valid only until the dialog is closed.
    dialog->QDialog::open();
    return dialog;
}
