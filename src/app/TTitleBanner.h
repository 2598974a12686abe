#pragma once

#include <QWidget>

// The program's name as a title: gradient letters with an outline on a
// rounded plate.
class TTitleBanner : public QWidget {
    Q_OBJECT

public:
    explicit TTitleBanner(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont TitleFont() const;

    QString text;
};
