#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The about box: logo, name, purpose, version and the maker's notice on a
// white panel. Moving the pointer over it closes it.
class TAboutBox : public QWidget {
    Q_OBJECT

public:
    static inline const QString VersionText = QStringLiteral("Version 1.19");
    static inline const QString NoticeText = QStringLiteral("Copyright \u00A9 Orvi. All rights reserved.");

    explicit TAboutBox(QWidget *parent = nullptr);

    // Shows the box centred and on top, without blocking.
    void ShowBox();

    QLabel *ProductName() const { return productName; }
    QLabel *Purpose() const { return purpose; }
    QLabel *Version() const { return version; }
    QLabel *Notice() const { return notice; }
    QFrame *Panel1() const { return panel1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *panel1 = nullptr;
    QLabel *productName = nullptr;
    QLabel *purpose = nullptr;
    QLabel *version = nullptr;
    QLabel *notice = nullptr;
};
