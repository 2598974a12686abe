/*
 * Puts five buttons in a row that act on one chart: two exclusive drag modes, a 3D switch, and
 * copying or saving the picture. The pan button's toggled signal leads to setDragPans, which
 * switches the plot and keeps the buttons in step when it is called from code. Both picture paths
 * take what the chart widget shows at that moment through grab().
 */
#include "charts/windows/ChartCommandBar.h"

#include "charts/plot/ChartView.h"
#include "charts/windows/HintedToolButton.h"
#include "config/MessageSeam.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPixmap>
#include <QToolButton>
#include <qcustomplot.h>

ChartCommandBar::ChartCommandBar(ChartView *chart, QWidget *parent) : QWidget(parent), chart(chart)
{
    setObjectName(QStringLiteral("chartCommandBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_panButton = addButton(QStringLiteral("panButton"), tr("Pan"), QStringLiteral("Pan"));
    m_zoomButton = addButton(QStringLiteral("zoomButton"), tr("Zoom"), QStringLiteral("Zoom"));
    m_threeDButton = addButton(QStringLiteral("threeDButton"), QStringLiteral("3D"), QStringLiteral("3D"));
    m_copyButton = addButton(QStringLiteral("copyButton"), tr("Copy"), QStringLiteral("Copy to Clipboard"));
    m_saveButton = addButton(QStringLiteral("savePictureButton"), tr("Save"), QStringLiteral("Save Picture"));

    auto *dragModes = new QButtonGroup(this);
    dragModes->setExclusive(true);
    for (QToolButton *button : {m_panButton, m_zoomButton}) {
        button->setCheckable(true);
        dragModes->addButton(button);
    }
    // Checked before the signals are connected, so setDragPans does not run here and the plot's
    // drag mode is left as ChartView made it.
    m_zoomButton->setChecked(true);
    m_threeDButton->setCheckable(true);

    // The pan button alone is enough: the group is exclusive, so checking Zoom unchecks Pan and
    // toggled(false) arrives here too.
    connect(m_panButton, &QToolButton::toggled, this, &ChartCommandBar::setDragPans);
    connect(m_threeDButton, &QToolButton::toggled, chart, &ChartView::set3D);
    connect(m_copyButton, &QToolButton::clicked, this, &ChartCommandBar::copyPicture);
    connect(m_saveButton, &QToolButton::clicked, this, &ChartCommandBar::savePictureAs);
}

QToolButton *ChartCommandBar::addButton(const QString &name, const QString &text, const QString &hint)
{
    QToolButton *button = newHintedToolButton(this, name, text, hint);
    layout()->addWidget(button);
    return button;
}

void ChartCommandBar::setDragPans(bool pans)
{
    QCustomPlot *plot = chart->plot();
    plot->setSelectionRectMode(pans ? QCP::srmNone : QCP::srmZoom);
    plot->setInteraction(QCP::iRangeDrag, pans);
    // A call from code checks the matching button; that toggles Pan and enters this method once
    // more, where the button already agrees and the recursion ends.
    if (m_panButton->isChecked() != pans)
        (pans ? m_panButton : m_zoomButton)->setChecked(true);
}

void ChartCommandBar::copyPicture()
{
    QApplication::clipboard()->setPixmap(chart->grab());
}

void ChartCommandBar::savePictureAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Picture"), QString(),
                                                      tr("PNG picture (*.png);;JPEG picture (*.jpg);;Bitmap (*.bmp)"));
    if (!path.isEmpty())
        savePicture(path);
}

bool ChartCommandBar::savePicture(const QString &path)
{
    // Only the part after the last dot counts, in any case: "trend.JPEG" is written as JPG, while
    // "trend" and "trend.gif" both become PNG data under the name given.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char *format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPG"
                         : suffix == QLatin1String("bmp")                                   ? "BMP"
                                                                                            : "PNG";
    if (chart->grab().save(path, format))
        return true;
    MessageSeam::current().show(QStringLiteral("Error"), QStringLiteral("Cannot write file \"%1\".").arg(path));
    return false;
}
