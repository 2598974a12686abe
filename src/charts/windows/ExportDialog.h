#pragma once

#include "charts/export/ChartExport.h"

#include <QDialog>
#include <QPointer>

class ChartView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Export": one chart into a file. The operator picks a format (pictures and
// documents first, then the data formats), a file and, for pictures, the
// size, which starts as the chart is displayed.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    // suggestedName: the file name offered without its extension ("Chart", a channel's name).
    ExportDialog(ChartView *chart, const QString &suggestedName, QWidget *parent = nullptr);

    ExportFormat format() const;
    void setFormat(ExportFormat format);
    QString filePath() const;
    void setFilePath(const QString &path);
    QSize pictureSize() const;
    void setPictureSize(QSize size);

    // Writes the file; a failure is reported and keeps the dialog open.
    bool exportNow();

    // Opens the dialog for a chart without blocking; it deletes itself when closed.
    static ExportDialog *open(ChartView *chart, const QString &suggestedName, QWidget *parent);

public slots:
    void accept() override;

protected:
    // Asks for the file to write; empty when the operator cancels.
    virtual QString chooseFile();

private:
    void onFormatChanged();
    QString withFormatExtension(const QString &path) const;
    void browse();

    QPointer<ChartView> chart;
    // The file the save dialog already asked to replace.
    QString confirmedPath;
    QListWidget *formatList = nullptr;
    QLineEdit *fileEdit = nullptr;
    QPushButton *browseButton = nullptr;
    QSpinBox *widthSpin = nullptr;
    QSpinBox *heightSpin = nullptr;
    QPushButton *exportButton = nullptr;
    QLabel *formatNote = nullptr;
};
