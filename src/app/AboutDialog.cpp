#include "app/AboutDialog.h"

#include "app/BrandArt.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName("aboutDialog");
    setFixedSize(318, 238);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_contentPanel = new QFrame(this);
    m_contentPanel->setObjectName("contentPanel");
    m_contentPanel->setStyleSheet("QFrame#contentPanel { background: white; border: 1px solid black; }");
    outer->addWidget(m_contentPanel);

    auto *layout = new QVBoxLayout(m_contentPanel);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(4);

    auto *logo = new QLabel(m_contentPanel);
    logo->setObjectName("programIcon");
    logo->setPixmap(BrandArt::logo(QSize(250, 46)));
    logo->setFixedSize(250, 46);

    m_productName = new QLabel(QStringLiteral("KESTROVA"), m_contentPanel);
    m_productName->setObjectName("productName");
    m_productName->setFont(BrandArt::digitalFont(35, false));
    m_productName->setStyleSheet("color: rgb(255,128,0);");

    m_purpose = new QLabel(QStringLiteral("Data logging software"), m_contentPanel);
    m_purpose->setObjectName("purpose");
    QFont purposeFont(QStringLiteral("Arial"));
    purposeFont.setBold(true);
    purposeFont.setPixelSize(20);
    m_purpose->setFont(purposeFont);
    m_purpose->setStyleSheet("color: black;");

    m_version = new QLabel(VersionText, m_contentPanel);
    m_version->setObjectName("version");
    m_notice = new QLabel(NoticeText, m_contentPanel);
    m_notice->setObjectName("copyright");

    for (QLabel *label : {logo, m_productName, m_purpose, m_version, m_notice}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    logo->setAccessibleName(QStringLiteral("Kestrova"));

    m_okButton = new QPushButton(QStringLiteral("OK"), m_contentPanel);
    m_okButton->setObjectName("okButton");
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QWidget::close);
    layout->addStretch(1);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);

    // Pointer movement anywhere on the panel closes the box, labels included.
    m_contentPanel->setMouseTracking(true);
    m_contentPanel->installEventFilter(this);
    for (QLabel *label : m_contentPanel->findChildren<QLabel *>()) {
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
}

void AboutDialog::showBox()
{
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    m_okButton->setFocus();
}

void AboutDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
