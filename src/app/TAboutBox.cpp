#include "TAboutBox.h"

#include "BrandArt.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName("AboutBox");
    setFixedSize(318, 238);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    panel1 = new QFrame(this);
    panel1->setObjectName("Panel1");
    panel1->setStyleSheet("QFrame#Panel1 { background: white; border: 1px solid black; }");
    outer->addWidget(panel1);

    auto *layout = new QVBoxLayout(panel1);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(4);

    auto *logo = new QLabel(panel1);
    logo->setObjectName("ProgramIcon");
    logo->setPixmap(BrandArt::Logo(QSize(250, 46)));
    logo->setFixedSize(250, 46);

    productName = new QLabel(QStringLiteral("KESTROVA"), panel1);
    productName->setObjectName("ProductName");
    productName->setFont(BrandArt::DigitalFont(35, false));
    productName->setStyleSheet("color: rgb(255,128,0);");

    purpose = new QLabel(QStringLiteral("Data logging software"), panel1);
    purpose->setObjectName("Purpose");
    QFont purposeFont(QStringLiteral("Arial"));
    purposeFont.setBold(true);
    purposeFont.setPixelSize(20);
    purpose->setFont(purposeFont);
    purpose->setStyleSheet("color: black;");

    version = new QLabel(VersionText, panel1);
    version->setObjectName("Version");
    notice = new QLabel(NoticeText, panel1);
    notice->setObjectName("Copyright");

    for (QLabel *label : {logo, productName, purpose, version, notice}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }

    // Pointer movement anywhere on the panel closes the box, labels included.
    panel1->setMouseTracking(true);
    panel1->installEventFilter(this);
    for (QLabel *label : panel1->findChildren<QLabel *>()) {
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
}

void TAboutBox::ShowBox()
{
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
